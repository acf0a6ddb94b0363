// The recording of a driver session: one JSON object per line, a header first, then one line
// per driver call in the order the calls were made. Bytes are lowercase hexadecimal.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver_calls.h"

namespace kalvesta::drivers {

// Raised when a change makes older readers misread a recording; readers refuse any other.
inline constexpr int kRecordingFormatVersion = 1;
inline constexpr const char* kRecordingFormatName = "kalvesta-recording";

// Where the recorder writes: the file the variable names, else this one in the host's directory.
inline constexpr const char* kRecordingFileVariable = "KALVESTA_RECORD_FILE";
inline constexpr const char* kDefaultRecordingFile = "kalvesta-record.jsonl";

// The longest line a reader takes, its line end not counted: room for a reply of about half
// as many bytes in hexadecimal, more than a hundred times a block read's 4,036 bytes. A reader refuses
// a longer line before it holds it whole, so that a hostile file costs no more memory than
// this; the recorder stops recording before it would write one.
inline constexpr size_t kRecordingLineLimit = size_t{1} << 20;

struct RecordingHeader {
    std::string recorder;    // the recorder's version
    std::string platform;    // e.g. "linux-x86_64", "windows-x86"
    std::string driver_path; // the real driver
    uint64_t driver_size = 0;
    std::string started; // UTC, ISO 8601
    // The board description the host was told to use (KALVESTA_BOARD_DESCRIPTION), when one
    // was named; empty otherwise (the host then took the one its board's information text
    // names, which the recording holds).
    std::string board_description;
};

struct RecordedCall {
    uint64_t sequence = 0;    // from 1
    uint64_t time_us = 0;     // from the start of the recording to the call
    uint64_t duration_us = 0; // of the call in the real driver
    DriverCall call = DriverCall::LoadMeasDrivers;
    uint32_t board = 0; // initialise, reset, send and fetch

    // EnumMeasDrivers: its two arguments and the count it answered (none: a null pointer).
    uint32_t first = 0;
    uint32_t second = 0;
    std::optional<uint32_t> count;

    // SendMeasBoardCmd: the command block and payload as given (none: a null pointer), the
    // status block as returned.
    std::optional<MeasBoardCmd> command;
    std::optional<std::vector<uint8_t>> payload;
    std::optional<MeasBoardStatus> status;

    // GetMeasBoardResult: the size asked for, the reply bytes when the fetch succeeded, and
    // whether the host gave a buffer.
    uint32_t size = 0;
    bool buffer_given = true;
    std::vector<uint8_t> reply;

    uint8_t result = 0;
    size_t line = 0; // where a reader found it (1: the header)
};

[[nodiscard]] std::string header_line(const RecordingHeader& header);
// The recording's name when the one asked for is taken: the process id before its extension
// (kalvesta-record.4242.jsonl).
[[nodiscard]] std::filesystem::path per_process_name(const std::filesystem::path& name, uint64_t process);
[[nodiscard]] std::string call_line(const RecordedCall& call);

// Writes call lines one after another, as call_line does, at less cost per line.
class CallLineWriter {
  public:
    [[nodiscard]] std::string line(const RecordedCall& call);

  private:
    std::array<nlohmann::ordered_json, kDriverCallNames.size()> lines_;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedCall> calls; // every call before the first damaged line
    // Empty, or "FILE:LINE: what is wrong" for the first damaged line; nothing after it is read.
    std::string damage;
};

// Reads a recording; `name` is the file name its damage message gives. A line longer than
// kRecordingLineLimit, a read error and a line that no memory could be found for are damage
// like any other, never the end of the file.
[[nodiscard]] Recording read_recording(std::istream& in, const std::string& name);

// One call line on its own (a served call a watcher is told of): the call, or nothing with
// `damage` saying what is wrong with the line, as read_recording would.
[[nodiscard]] std::optional<RecordedCall> read_call_line(std::string_view line, std::string& damage);

// Text from a recording as a terminal may show it: control characters as \xNN (C0, DEL, and a
// byte that is not UTF-8) or \u00NN (C1), so that a recording cannot move the cursor, clear the
// screen or fake a line of output.
[[nodiscard]] std::string printable(std::string_view text);

[[nodiscard]] std::string to_hex(const uint8_t* bytes, size_t size);
void write_hex(const uint8_t* bytes, size_t size, char* out); // 2 * size characters
[[nodiscard]] std::optional<std::vector<uint8_t>> from_hex(const std::string& text);

} // namespace kalvesta::drivers
