/*
 * Answers a host's driver calls from a recording held in memory, with a cursor marking the next
 * recorded call due. replay_next is the way in: it gets the process-wide Replay, turns the host
 * call into the same form as a recorded one, compares the two and prints what was noted on the
 * way. A match moves the cursor on and returns the recorded call; a mismatch returns null, and the
 * match mode decides where the cursor goes. The counters kept along the way feed a summary,
 * printed at CleanupMeas and again at exit if calls followed it.
 */
#include "replay.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>

namespace kalvesta::sim {
namespace {

using kalvesta::drivers::call_name;
using kalvesta::drivers::to_hex;

// Tells an absent payload from an empty one in messages, though matching treats the two as equal.
std::string payload_text(const std::optional<std::vector<uint8_t>>& payload) {
    if (!payload) {
        return "none";
    }
    return payload->empty() ? "empty" : to_hex(payload->data(), payload->size());
}

} // namespace

RecordedCall request_of(const HostCall& call) {
    RecordedCall request;
    request.call = call.call;
    request.first = call.first;
    request.second = call.second;
    // Only the presence of a count is kept: the zero is a placeholder, since matching compares
    // has_value() and not the number.
    if (call.count_given) {
        request.count = 0;
    }
    if (call.command != nullptr) {
        request.command = *call.command;
    }
    // The length comes from the command block, so the pointer must have DataSize readable bytes
    // behind it. Without a command the size is 0 and the payload becomes present but empty.
    if (call.payload != nullptr) {
        const uint32_t size = call.command != nullptr ? call.command->DataSize : 0;
        request.payload.emplace(call.payload, call.payload + size);
    }
    request.size = call.size;
    return request;
}

std::string describe(const RecordedCall& request) {
    std::string text(call_name(request.call));
    switch (request.call) {
    case DriverCall::EnumMeasDrivers:
        text += " (" + std::to_string(request.first) + ", " + std::to_string(request.second) +
                (request.count ? ", count)" : ", no count)");
        break;
    case DriverCall::SendMeasBoardCmd:
        if (!request.command) {
            return text + " (no command block)";
        } else {
            const kalvesta::MeasBoardCmd& c = *request.command;
            char fields[160];
            std::snprintf(fields, sizeof fields,
                          " (class %u, code %u, marker 0x%02x, timeout %u, data size %u, payload ", c.Class, c.Code,
                          c.Marker, static_cast<unsigned>(c.Timeout), static_cast<unsigned>(c.DataSize));
            // The payload is appended as a string, outside the fixed buffer, because its hex text
            // grows with the data.
            text += fields + payload_text(request.payload) + ")";
        }
        break;
    case DriverCall::GetMeasBoardResult: text += " (size " + std::to_string(request.size) + ")"; break;
    default: break;
    }
    return text;
}

namespace {

// On failure the recording comes back empty, so the cursor is at the end from the start and next()
// reports each call as a mismatch.
kalvesta::drivers::Recording read_named(const ReplaySettings& settings, std::vector<std::string>& messages) {
    std::ifstream file(settings.file, std::ios::binary);
    if (!file) {
        messages.push_back("kalvesta-sim: replay " + settings.file + ": cannot be read; every call fails");
        return {};
    }
    return kalvesta::drivers::read_recording(file, settings.file);
}

} // namespace

Replay::Replay(const ReplaySettings& settings, std::vector<std::string>& messages)
    : Replay(settings, read_named(settings, messages), messages) {}

Replay::Replay(const ReplaySettings& settings, kalvesta::drivers::Recording recording,
               std::vector<std::string>& messages)
    : settings_(settings), calls_(std::move(recording.calls)) {
    // The calls have been moved out of the recording by now, so the count in the message is taken
    // from calls_.
    if (!recording.damage.empty()) {
        messages.push_back("kalvesta-sim: replay " + recording.damage + "; the " + std::to_string(calls_.size()) +
                           " calls before it replay");
    }
}

bool Replay::matches(const RecordedCall& recorded, const RecordedCall& request) const {
    if (recorded.call != request.call) {
        return false;
    }
    switch (request.call) {
    case DriverCall::EnumMeasDrivers:
        return recorded.first == request.first && recorded.second == request.second &&
               recorded.count.has_value() == request.count.has_value();
    case DriverCall::SendMeasBoardCmd: {
        if (recorded.command.has_value() != request.command.has_value()) {
            return false;
        }
        if (!request.command) {
            return true;
        }
        // Both sides hold a command here: the presence checks above agreed and the request has
        // one.
        const kalvesta::MeasBoardCmd& a = *recorded.command;
        const kalvesta::MeasBoardCmd& b = *request.command;
        if (a.Class != b.Class || a.Code != b.Code || a.Marker != b.Marker || a.Timeout != b.Timeout ||
            a.DataSize != b.DataSize) {
            return false;
        }
        // Ignoring a code waives the payload only; the header fields above must still agree. The
        // class test also keeps the index within the ignore table, so commands of a higher class
        // always have their payloads compared.
        if (b.Class <= 1 && settings_.ignore[b.Class][b.Code]) {
            return true;
        }
        // No payload and an empty one carry the same bytes.
        const std::vector<uint8_t> none;
        return recorded.payload.value_or(none) == request.payload.value_or(none);
    }
    case DriverCall::GetMeasBoardResult: return recorded.size == request.size;
    default: return true;
    }
}

const RecordedCall* Replay::next(const HostCall& call, std::vector<std::string>& messages) {
    // Counted before matching, so that mismatched calls also make a new summary due.
    ++calls_since_summary_;
    const RecordedCall request = request_of(call);
    const std::string where = "kalvesta-sim: replay " + settings_.file;
    // This must come before calls_[cursor_] is read, as the cursor may stand one past the last
    // call.
    if (cursor_ == calls_.size()) {
        ++counts_.mismatched;
        messages.push_back(where + ": the recording has no more calls; got " + describe(request));
        return nullptr;
    }
    const RecordedCall& expected = calls_[cursor_];
    if (matches(expected, request)) {
        ++counts_.replayed;
        // The pointer refers into calls_, which does not change after construction, so it stays
        // valid as long as this Replay.
        return &calls_[cursor_++];
    }
    // Looks ahead for the first later match and gives up the calls in between. With the cursor at
    // 3 and a match at 5, skipped grows by 2 and the cursor moves to 6. If nothing matches, the
    // cursor stays, so the same recorded call is expected next time.
    if (settings_.match == ReplayMatch::Lenient) {
        for (size_t i = cursor_ + 1; i < calls_.size(); ++i) {
            if (matches(calls_[i], request)) {
                counts_.skipped += i - cursor_;
                ++counts_.replayed;
                cursor_ = i + 1;
                return &calls_[i];
            }
        }
    }
    ++counts_.mismatched;
    messages.push_back(where + ":" + std::to_string(expected.line) + ": expected " + describe(expected) + ", got " +
                       describe(request) +
                       (settings_.match == ReplayMatch::Lenient ? " (no later recorded call matches)" : ""));
    if (settings_.match == ReplayMatch::Strict) {
        // The host's call stood where the recorded one did: both are used up, so that a call
        // made with other arguments costs that call only. A failed send has no reply to fetch,
        // so the recorded fetch goes with its send.
        ++cursor_;
        // With a send at 4 and its fetch at 5, the cursor ends at 6. This adds one mismatch and
        // nothing to skipped, so the counts need not add up to the recording's length.
        if (expected.call == DriverCall::SendMeasBoardCmd && cursor_ < calls_.size() &&
            calls_[cursor_].call == DriverCall::GetMeasBoardResult) {
            ++cursor_;
        }
    }
    return nullptr;
}

ReplayCounts Replay::counts() const {
    // Worked out on a copy from the cursor: 10 recorded calls with the cursor at 7 leave 3 not
    // reached.
    ReplayCounts counts = counts_;
    counts.not_reached = calls_.size() - cursor_;
    return counts;
}

std::string Replay::summary() {
    calls_since_summary_ = 0;
    const ReplayCounts c = counts();
    return "kalvesta-sim: replay " + settings_.file + ": " + std::to_string(c.replayed) + " calls replayed, " +
           std::to_string(c.mismatched) + " mismatched, " + std::to_string(c.skipped) + " skipped, " +
           std::to_string(c.not_reached) + " recorded calls not reached";
}

namespace {

// Writes the summary at exit when calls came after the last one (a host that never called
// CleanupMeas, or called on after it).
struct ProcessReplay {
    std::unique_ptr<Replay> replay;
    // Nothing may escape here, since an exception leaving a destructor ends the process through
    // std::terminate.
    ~ProcessReplay() {
        try {
            if (replay && replay->unsummarised()) {
                std::fprintf(stderr, "%s\n", replay->summary().c_str());
            }
        } catch (...) { // at exit, with no memory for the summary: it goes unsaid
        }
    }
};

// A function-local static is built on first use and destroyed at normal exit, which is what
// triggers the last summary.
ProcessReplay& process_replay() {
    static ProcessReplay process;
    return process;
}

void say(const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

} // namespace

Replay* active_replay(const ReplaySettings& settings) {
    ProcessReplay& process = process_replay();
    // Once a replay exists, the settings passed in are no longer looked at, so a different file
    // name later has no effect. While the name is empty nothing is made, and a later call may
    // still create one.
    if (!process.replay && !settings.file.empty()) {
        std::vector<std::string> messages;
        process.replay = std::make_unique<Replay>(settings, messages);
        say(messages);
    }
    return process.replay.get();
}

// The result has three states: no value means no replay is active, a null pointer inside the
// optional means a mismatch, and a non-null pointer is the answer. Callers must test the optional
// before the pointer.
std::optional<const RecordedCall*> replay_next(const ReplaySettings& settings, const HostCall& call) {
    Replay* replay = active_replay(settings);
    if (replay == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> messages;
    const RecordedCall* recorded = replay->next(call, messages);
    // The summary is taken after next(), so it includes the CleanupMeas call itself, whether or
    // not that matched.
    if (call.call == DriverCall::CleanupMeas) {
        messages.push_back(replay->summary());
    }
    say(messages);
    return recorded;
}

} // namespace kalvesta::sim
