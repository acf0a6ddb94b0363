/*
 * Reads a recording of driver calls, one JSON object to a line, back into a header and a list of
 * calls. The first line has to be the header and each later line one call. Reading stops at the
 * first bad line; what was read before it stays in the result, next to a message naming the source
 * and the line. The field helpers and the two parsers report bad input by throwing Damage, which
 * read_next and read_call_line turn into text. Decoding hexadecimal and escaping text for messages
 * need no JSON and can be called on their own.
 */
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>

#include "recording.h"

namespace kalvesta::drivers {
namespace {

using nlohmann::json;

// What is wrong with a line, as the reader says it.
struct Damage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes only what the parser stored as unsigned, so -1, 1.0 and "1" are refused. The range is
// checked at 64 bits before narrowing: 256 for a uint8_t throws instead of becoming 0. A value
// that is no object is allowed here, because find then returns end() and the key counts as
// missing.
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
    // The pointer aims into the parsed document, so it may be used only while that document lives.
    return it->is_null() ? nullptr : &*it;
}

// An empty string is valid and gives no bytes. Null is refused here, so callers sort it out with
// nullable first.
std::vector<uint8_t> bytes(const json& value, const char* key) {
    const auto parsed = value.is_string() ? from_hex(value.get<std::string>()) : std::nullopt;
    if (!parsed) {
        throw Damage(std::string("\"") + key + "\" is not hexadecimal bytes");
    }
    return *parsed;
}

// A header field that may be left out (its default); one that is there has its type.
std::string optional_text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? std::string() : text(object, key);
}

uint64_t optional_number(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? 0 : number<uint64_t>(object, key);
}

RecordingHeader parse_header(const json& line) {
    const auto format = line.find("format"); // end() for anything but an object
    if (format == line.end() || !format->is_string() || *format != kRecordingFormatName) {
        throw Damage(std::string("not a recording (the first line has no \"format\": \"") + kRecordingFormatName +
                     "\")");
    }
    // The version is looked at only once the name has matched, so a file of another kind is
    // reported as no recording, not as an unknown version.
    const auto version = number<uint32_t>(line, "version");
    if (version != kRecordingFormatVersion) {
        throw Damage("format version " + std::to_string(version) + " is not known (this reader knows version " +
                     std::to_string(kRecordingFormatVersion) + ")");
    }
    RecordingHeader header;
    header.recorder = optional_text(line, "recorder");
    header.platform = optional_text(line, "platform");
    header.started = optional_text(line, "started");
    header.board_description = optional_text(line, "board_description");
    // Without a driver object the path and size stay as the header was constructed. Inside one, a
    // field of the wrong type is still damage.
    if (const auto driver = line.find("driver"); driver != line.end() && driver->is_object()) {
        header.driver_path = optional_text(*driver, "path");
        header.driver_size = optional_number(*driver, "size");
    }
    return header;
}

// Reads the fields common to all calls, then those of its kind; other keys are ignored. The names
// have to stay in step with CallLineWriter::line, which writes these lines.
RecordedCall parse_call(const json& line) {
    // Without this check a line such as [1] would be reported as lacking "call", since find on
    // anything but an object finds nothing.
    if (!line.is_object()) {
        throw Damage("not a JSON object");
    }
    RecordedCall call;
    const auto named = call_named(text(line, "call"));
    if (!named) {
        // The name comes from the file, so it is escaped before it goes into a message that may
        // reach a terminal.
        throw Damage("\"" + printable(text(line, "call")) + "\" is not a driver function");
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
        // Null leaves call.count unset, and the writer turns an unset count back into null.
        if (nullable(line, "count") != nullptr) {
            call.count = number<uint32_t>(line, "count");
        }
        break;
    case DriverCall::InitialiseMeasBoard:
    case DriverCall::ResetMeasBoard: call.board = number<uint32_t>(line, "board"); break;
    case DriverCall::SendMeasBoardCmd:
        call.board = number<uint32_t>(line, "board");
        // The values fill the struct by position, so their order here has to be that of its
        // members. They are read from left to right, so the first bad field is the one reported.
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
        // An empty reply and no buffer are different calls: "" stores zero bytes, while null
        // clears buffer_given, the flag the writer tests before it writes the reply. The length is
        // checked only for a nonzero result; a failed fetch may carry any number of bytes.
        if (const json* r = nullable(line, "reply")) {
            call.reply = bytes(*r, "reply");
            // A fetch that succeeded wrote exactly what it asked for; other bytes were never received.
            if (call.result != 0 && call.reply.size() != call.size) {
                throw Damage("the reply holds " + std::to_string(call.reply.size()) + " bytes, not the " +
                             std::to_string(call.size) + " the fetch asked for");
            }
        } else {
            call.buffer_given = false;
        }
        break;
    }
    return call;
}

} // namespace

// Takes two digits to a byte, high one first, in either case: "1fA0" gives 0x1F and 0xA0. An odd
// length or any other character gives nullopt, while empty text gives an empty vector.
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

namespace {

// Only whole and cut_short hand on text to be parsed. A last line that lacks nothing but its line
// end is therefore still accepted if its JSON is complete.
enum class LineRead { whole, cut_short, end, too_long, read_error };

// Reads the next line into `line`, never holding more than the limit and one chunk of it.
LineRead read_line(std::istream& in, std::string& line) {
    line.clear();
    std::array<char, 4096> chunk;
    for (;;) {
        in.getline(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<size_t>(in.gcount());
        // This has to come first: fail() is also true for a bad stream, so a read error would pass
        // for a full chunk, be cleared and be tried again.
        if (in.bad()) {
            return LineRead::read_error;
        }
        if (in.fail() && !in.eof()) { // the chunk is full and the line goes on
            line.append(chunk.data(), got);
            // While failbit is set, getline reads nothing more. A line of 5000 bytes arrives as
            // 4095, the buffer less its terminator, and then 905.
            in.clear();
        } else if (in.eof()) { // no line end before the end of the file
            line.append(chunk.data(), got);
            if (line.size() > kRecordingLineLimit) {
                return LineRead::too_long;
            }
            // Nothing left means that the line before had its line end. A blank line is not the
            // end: it comes back as whole and then fails to parse.
            return line.empty() ? LineRead::end : LineRead::cut_short;
        } else {
            line.append(chunk.data(), got - 1); // the line end is counted, not stored
            return line.size() > kRecordingLineLimit ? LineRead::too_long : LineRead::whole;
        }
        if (line.size() > kRecordingLineLimit) {
            return LineRead::too_long;
        }
    }
}

// What is wrong with the next line, if anything: empty when it was read, parsed and kept.
std::string read_next(std::istream& in, std::string& line, size_t number, Recording& recording, bool& ended) {
    const LineRead read = read_line(in, line);
    switch (read) {
    // The end is no damage, so the message stays empty and only the flag stops the caller's loop.
    case LineRead::end: ended = true; return "";
    case LineRead::read_error: return "the file could not be read on (a read error, not the end of the file)";
    case LineRead::too_long:
        return "the line is longer than " + std::to_string(kRecordingLineLimit) +
               " bytes, the longest a recording's line may be";
    case LineRead::whole:
    case LineRead::cut_short: break;
    }
    // Running out of memory is not caught here; it passes to read_recording, which frees the line
    // before it builds a message.
    try {
        const json parsed = json::parse(line);
        if (number == 1) {
            recording.header = parse_header(parsed);
        } else {
            // A call that fails to parse throws before it is added, so the list holds complete
            // calls only. The line number is set afterwards because parse_call does not know it.
            recording.calls.push_back(parse_call(parsed));
            recording.calls.back().line = number;
        }
    } catch (const json::exception&) {
        // A line cut short by a crash has no line end; it costs that line only.
        return read == LineRead::whole ? "not valid JSON" : "the last line is cut short (a recording ended mid-line)";
    } catch (const Damage& damage) {
        return damage.what();
    }
    return "";
}

} // namespace

// Parses one call without a stream or a header. The damage text is written only on failure and is
// not cleared on success, so test the returned optional. The call's line number is not set here.
std::optional<RecordedCall> read_call_line(std::string_view line, std::string& damage) {
    if (line.size() > kRecordingLineLimit) {
        damage = "the line is longer than " + std::to_string(kRecordingLineLimit) + " bytes";
        return std::nullopt;
    }
    try {
        return parse_call(json::parse(line));
    } catch (const json::exception&) {
        damage = "not valid JSON";
    } catch (const Damage& what) {
        damage = what.what();
    } catch (const std::bad_alloc&) {
        damage = "no memory for the line";
    }
    return std::nullopt;
}

Recording read_recording(std::istream& in, const std::string& name) {
    Recording recording;
    std::string line;
    bool ended = false;
    size_t number = 0;
    while (!ended && recording.damage.empty()) {
        ++number;
        std::string damage;
        try {
            damage = read_next(in, line, number, recording, ended);
        } catch (const std::bad_alloc&) {
            // The size is taken before the swap empties the line. The swap gives the memory back,
            // which clear() need not do.
            const size_t held = line.size();
            std::string().swap(line); // room for the message
            damage = "no memory to read this line (";
            damage += std::to_string(held);
            damage += " bytes held)";
        }
        if (!damage.empty()) {
            recording.damage = name + ":" + std::to_string(number) + ": ";
            recording.damage += damage;
        }
    }
    // The count already includes the line that was not there, so 1 means not even a header was
    // found. A file with only a header ends at 2 and is a recording without calls.
    if (ended && number == 1) {
        recording.damage = name + ": empty, not a recording";
    }
    return recording;
}

// Escapes control characters and bytes that form no UTF-8 sequence, judged by their lead and
// continuation bits; a line feed becomes \x0a. A backslash passes unchanged, so the result is for
// reading, not for decoding back.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char escape[8];
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The length of the UTF-8 sequence this byte starts; 0 when it starts none.
        const size_t length = byte < 0x80           ? 1
                              : (byte >> 5) == 0x6  ? 2
                              : (byte >> 4) == 0xE  ? 3
                              : (byte >> 3) == 0x1E ? 4
                                                    : 0;
        // The length test comes first so that the loop cannot index past the end; a sequence cut
        // off by the end of the text counts as broken.
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) {
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        if (!whole || byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
            // Only one byte is passed over, so the next one is judged afresh: C3 41 becomes \xc3
            // followed by A.
            ++i;
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) { // U+0080 to U+009F
            // After C2 the code point equals the second byte: C2 85 is (2 << 6) | 5, which is
            // 0x85.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            out += escape;
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

} // namespace kalvesta::drivers
