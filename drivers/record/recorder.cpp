#include "recorder.h"

#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "driver_library.h"
#include "record_platform.h"

namespace kalvesta::recorder {
namespace {

constexpr const char* kDriverVariable = "KALVESTA_RECORD_DRIVER";
constexpr const char* kFileVariable = "KALVESTA_RECORD_FILE";
constexpr const char* kDefaultFile = "kalvesta-record.jsonl";

// Kalvesta calls its driver from one thread at a time, so the session takes no lock.
struct Session {
    bool driver_tried = false;
    std::optional<drivers::DriverCalls> driver;
    std::filesystem::path driver_path;

    bool opened = false;
    bool recording = false;
    RecordFile file;
    drivers::CallLineWriter lines;
    uint64_t sequence = 0;
    std::chrono::steady_clock::time_point started;
};

Session& session() {
    static Session instance;
    return instance;
}

std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#if defined(_WIN32)
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

void load_real_driver(Session& s) {
    const auto named = environment_path(kDriverVariable);
    if (!named) {
        say(std::string(kDriverVariable) + " names no real driver: every call fails, nothing is recorded");
        return;
    }
    s.driver_path = *named;
    drivers::LoadedDriver loaded = drivers::load_driver_library(*named);
    if (!loaded.failure.empty()) {
        say("the real driver " + named->string() + " cannot be used: " + loaded.failure +
            "; every call fails, nothing is recorded");
        return;
    }
    s.driver = loaded.calls;
}

// Opens the recording at the first call, with its header; a failure is said once and ends
// recording for the process.
void open_recording(Session& s) {
    s.opened = true;
    const std::filesystem::path name = environment_path(kFileVariable).value_or(kDefaultFile);
    if (const std::string failure = s.file.create(name); !failure.empty()) {
        say("cannot create the recording " + failure + "; the calls go on unrecorded");
        return;
    }
    drivers::RecordingHeader header;
    header.recorder = KALVESTA_RECORDER_VERSION;
    header.platform = platform_name();
    std::error_code ignored;
    header.driver_path = std::filesystem::absolute(s.driver_path, ignored).string();
    const auto size = std::filesystem::file_size(s.driver_path, ignored);
    header.driver_size = ignored ? 0 : size;
    header.started = utc_now();
    if (const auto description = environment_path("KALVESTA_BOARD_DESCRIPTION")) {
        header.board_description =
            *description == "none" ? description->string() : std::filesystem::absolute(*description, ignored).string();
    }
    s.recording = s.file.write(drivers::header_line(header));
    if (!s.recording) {
        say("cannot write the recording " + s.file.path().string() + "; the calls go on unrecorded");
    }
}

uint64_t microseconds(std::chrono::steady_clock::duration d) {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

} // namespace

const drivers::DriverCalls* real_driver() {
    Session& s = session();
    if (!s.driver_tried) {
        s.driver_tried = true;
        load_real_driver(s);
    }
    return s.driver ? &*s.driver : nullptr;
}

CallRecord::CallRecord(DriverCall call) : begun_(std::chrono::steady_clock::now()) { call_.call = call; }

uint8_t CallRecord::commit(uint8_t result) {
    const auto ended = std::chrono::steady_clock::now();
    call_.result = result;
    Session& s = session();
    // Nothing the recorder does may reach the host: a failure here only ends the recording.
    try {
        if (!s.opened) {
            s.started = begun_; // the recording's time starts with its first call
            open_recording(s);
        }
        if (!s.recording) {
            return result;
        }
        if (lost_) {
            s.recording = false;
            say("a call's bytes could not be copied; the calls go on unrecorded");
            return result;
        }
        call_.sequence = ++s.sequence;
        call_.time_us = microseconds(begun_ - s.started);
        call_.duration_us = microseconds(ended - begun_);
        if (!s.file.write(s.lines.line(call_))) {
            s.recording = false;
            say("writing the recording " + s.file.path().string() + " failed; the calls go on unrecorded");
        }
    } catch (const std::exception& failure) {
        s.recording = false;
        say(std::string("recording stopped: ") + failure.what() + "; the calls go on unrecorded");
    }
    return result;
}

} // namespace kalvesta::recorder
