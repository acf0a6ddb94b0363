#include "recorder.h"

#include <cstring>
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

// Kalvesta calls its driver from one thread at a time, so the session takes no lock.
struct Session {
    bool driver_tried = false;
    std::optional<drivers::DriverCalls> driver;
    std::filesystem::path driver_path;

    bool opened = false;
    bool recording = false;
    uint64_t owner = 0; // the process that opened the recording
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

const void* code_of(decltype(&::LoadMeasDrivers) function) {
    const void* code = nullptr;
    static_assert(sizeof code == sizeof function);
    std::memcpy(&code, &function, sizeof code);
    return code;
}

void load_real_driver(Session& s) {
    const auto named = environment_path(kDriverVariable);
    if (!named) {
        say(std::string(kDriverVariable) + " names no real driver: every call fails, nothing is recorded");
        return;
    }
    s.driver_path = *named;
    // The recorder as its own driver would call itself until the stack ran out: by its file
    // before loading, and by the code the loader gave (a bare name it resolved to the recorder).
    const std::string itself = "the real driver " + named->string() +
                               " is this recorder itself, not a driver; every call fails, nothing is recorded";
    if (is_this_library_file(*named)) {
        say(itself);
        return;
    }
    drivers::LoadedDriver loaded = drivers::load_driver_library(*named);
    if (!loaded.failure.empty()) {
        say("the real driver " + named->string() + " cannot be used: " + loaded.failure +
            "; every call fails, nothing is recorded");
        return;
    }
    if (is_this_library_code(code_of(loaded.calls.load))) {
        say(itself);
        return;
    }
    s.driver = loaded.calls;
}

// Opens the recording at the first call, with its header; a failure is said once and ends
// recording for the process.
void open_recording(Session& s) {
    s.opened = true;
    s.owner = process_id();
    const std::filesystem::path name =
        environment_path(drivers::kRecordingFileVariable).value_or(drivers::kDefaultRecordingFile);
    if (const std::string failure = s.file.create(name); !failure.empty()) {
        say("cannot create the recording " + failure + "; the calls go on unrecorded");
        return;
    }
    if (s.file.path() != name) {
        // Whoever reads the file asked for must know that this session is elsewhere.
        announce("the recording " + name.string() + " is taken: this process (" + std::to_string(s.owner) +
                 ") records to " + s.file.path().string());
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

// After a failure inside the recorder (no memory, most likely): said when it can be.
void stop_recording(const char* why) noexcept {
    try {
        Session& s = session();
        s.recording = false;
        say(std::string("recording stopped: ") + why + "; the calls go on unrecorded");
    } catch (...) { // no memory to say it: the recording has ended all the same
    }
}

} // namespace

const drivers::DriverCalls* real_driver() noexcept {
    try {
        Session& s = session();
        if (!s.driver_tried) {
            s.driver_tried = true;
            load_real_driver(s);
        }
        return s.driver ? &*s.driver : nullptr;
    } catch (...) { // no memory even to say why: the driver cannot be reached
        return nullptr;
    }
}

CallRecord::CallRecord(DriverCall call) : begun_(std::chrono::steady_clock::now()) { call_.call = call; }

uint8_t CallRecord::commit(uint8_t result) noexcept {
    const auto ended = std::chrono::steady_clock::now();
    call_.result = result;
    // Nothing the recorder does may reach the host: a failure here only ends the recording.
    try {
        Session& s = session();
        if (s.opened && s.owner != process_id()) {
            // A forked child: the open file is its parent's, shared with it. The child lets go
            // of it and records on its own, under a name of its own.
            s.file.close();
            s.opened = false;
            s.recording = false;
            s.sequence = 0;
        }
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
        const std::string line = s.lines.line(call_);
        if (line.size() - 1 > drivers::kRecordingLineLimit) {
            s.recording = false;
            say("call " + std::to_string(call_.sequence) + " takes a line of " + std::to_string(line.size() - 1) +
                " bytes, more than a recording's line may hold (" + std::to_string(drivers::kRecordingLineLimit) +
                "); the calls go on unrecorded");
        } else if (!s.file.write(line)) {
            s.recording = false;
            say("writing the recording " + s.file.path().string() + " failed; the calls go on unrecorded");
        }
    } catch (const std::exception& failure) {
        stop_recording(failure.what());
    } catch (...) {
        stop_recording("an exception of unknown type");
    }
    return result;
}

} // namespace kalvesta::recorder
