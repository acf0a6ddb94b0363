/*
 * Turns each served call into a recording line with the client, session and request added, flushes
 * it to the log if one is open, and returns the same text for watchers.
 */
#include "served_log.h"

namespace kalvesta::remote {

std::string ServedLog::open(const std::string& file, const drivers::RecordingHeader& header) {
    out_.open(file, std::ios::app);
    if (!out_) {
        return file + ": cannot be written";
    }
    out_ << drivers::header_line(header) << std::flush;
    return "";
}

std::string ServedLog::write(drivers::RecordedCall call, const std::string& client, uint64_t session,
                             uint64_t request, bool line_wanted) {
    // Counted even when no line is made: a watcher who joins after five unlogged calls sees the
    // next as 6, with time running from this object's construction.
    call.sequence = ++sequence_;
    if (!out_.is_open() && !line_wanted) {
        return {};
    }
    call.time_us = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_).count());
    std::string line = writer_.line(call);
    // The client's name is checked to need no escaping (keys.h).
    line.resize(line.size() - 2); // "}\n"
    line += ",\"client\":\"" + client + "\",\"session\":" + std::to_string(session) +
            ",\"request\":" + std::to_string(request) + "}";
    if (out_.is_open()) {
        out_ << line << '\n' << std::flush;
    }
    return line;
}

} // namespace kalvesta::remote
