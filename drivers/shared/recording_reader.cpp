#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

#include "recording.h"

namespace kalvesta::drivers {
namespace {

using nlohmann::json;

// What is wrong with a line, as the reader says it.
struct Damage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename T> T number(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned() ||
        it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
        throw Damage(std::string("\"") + key + "\" is missing or not an unsigned number in range");
    }
    return static_cast<T>(it->get<uint64_t>());
}

std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        throw Damage(std::string("\"") + key + "\" is missing or not a string");
    }
    return it->get<std::string>();
}

// A field that may be null (a null pointer in the call); absent counts as damage.
const json* nullable(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        throw Damage(std::string("\"") + key + "\" is missing");
    }
    return it->is_null() ? nullptr : &*it;
}

std::vector<uint8_t> bytes(const json& value, const char* key) {
    const auto parsed = value.is_string() ? from_hex(value.get<std::string>()) : std::nullopt;
    if (!parsed) {
        throw Damage(std::string("\"") + key + "\" is not hexadecimal bytes");
    }
    return *parsed;
}

RecordingHeader parse_header(const json& line) {
    if (!line.is_object() || line.value("format", "") != kRecordingFormatName) {
        throw Damage(std::string("not a recording (the first line has no \"format\": \"") + kRecordingFormatName +
                     "\")");
    }
    const auto version = number<uint32_t>(line, "version");
    if (version != kRecordingFormatVersion) {
        throw Damage("format version " + std::to_string(version) + " is not known (this reader knows version " +
                     std::to_string(kRecordingFormatVersion) + ")");
    }
    RecordingHeader header;
    header.recorder = line.value("recorder", "");
    header.platform = line.value("platform", "");
    header.started = line.value("started", "");
    if (const auto description = line.find("board_description"); description != line.end() && description->is_string()) {
        header.board_description = description->get<std::string>();
    }
    if (const auto driver = line.find("driver"); driver != line.end() && driver->is_object()) {
        header.driver_path = driver->value("path", "");
        header.driver_size = driver->value("size", uint64_t{0});
    }
    return header;
}

RecordedCall parse_call(const json& line) {
    if (!line.is_object()) {
        throw Damage("not a JSON object");
    }
    RecordedCall call;
    const auto named = call_named(text(line, "call"));
    if (!named) {
        throw Damage("\"" + text(line, "call") + "\" is not a driver function");
    }
    call.call = *named;
    call.sequence = number<uint64_t>(line, "seq");
    call.time_us = number<uint64_t>(line, "t_us");
    call.duration_us = number<uint64_t>(line, "dur_us");
    call.result = number<uint8_t>(line, "result");
    switch (call.call) {
    case DriverCall::LoadMeasDrivers:
    case DriverCall::CleanupMeas: break;
    case DriverCall::EnumMeasDrivers:
        call.first = number<uint32_t>(line, "first");
        call.second = number<uint32_t>(line, "second");
        if (nullable(line, "count") != nullptr) {
            call.count = number<uint32_t>(line, "count");
        }
        break;
    case DriverCall::InitialiseMeasBoard:
    case DriverCall::ResetMeasBoard: call.board = number<uint32_t>(line, "board"); break;
    case DriverCall::SendMeasBoardCmd:
        call.board = number<uint32_t>(line, "board");
        if (const json* c = nullable(line, "command")) {
            call.command = MeasBoardCmd{number<uint8_t>(*c, "class"),    number<uint8_t>(*c, "code"),
                                        number<uint8_t>(*c, "marker"),   number<uint8_t>(*c, "reserved"),
                                        number<uint32_t>(*c, "timeout"), number<uint32_t>(*c, "data_size")};
        }
        if (const json* p = nullable(line, "payload")) {
            call.payload = bytes(*p, "payload");
        }
        if (const json* s = nullable(line, "status")) {
            call.status = MeasBoardStatus{number<uint16_t>(*s, "general"), number<uint16_t>(*s, "comm"),
                                          number<uint32_t>(*s, "size")};
        }
        break;
    case DriverCall::GetMeasBoardResult:
        call.board = number<uint32_t>(line, "board");
        call.size = number<uint32_t>(line, "size");
        if (const json* r = nullable(line, "reply")) {
            call.reply = bytes(*r, "reply");
        } else {
            call.buffer_given = false;
        }
        break;
    }
    return call;
}

} // namespace

std::optional<std::vector<uint8_t>> from_hex(const std::string& text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return out;
}

Recording read_recording(std::istream& in, const std::string& name) {
    Recording recording;
    std::string line;
    size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A line cut short by a crash has no line end; it costs that line only.
        const bool whole = !in.eof();
        try {
            const json parsed = json::parse(line);
            if (number == 1) {
                recording.header = parse_header(parsed);
            } else {
                recording.calls.push_back(parse_call(parsed));
                recording.calls.back().line = number;
            }
        } catch (const json::exception&) {
            recording.damage = name + ":" + std::to_string(number) + ": " +
                               (whole ? "not valid JSON" : "the last line is cut short (a recording ended mid-line)");
            return recording;
        } catch (const Damage& damage) {
            recording.damage = name + ":" + std::to_string(number) + ": " + damage.what();
            return recording;
        }
    }
    if (number == 0) {
        recording.damage = name + ": empty, not a recording";
    }
    return recording;
}

} // namespace kalvesta::drivers
