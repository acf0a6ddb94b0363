// What kalvesta-cli knows about each export: its name, the kind of each argument and the
// typed adapter that calls it. One row per export, in exports_table.cpp.
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <string_view>

#include "invoke.h"

namespace kalvesta::cli {

// How one argument of an export is produced. The first group is typed by the user on the
// command line; the rest the tool provides itself and reads back after the call.
enum class ArgKind : std::uint8_t {
    board,            // the board handle (--board)
    channel,          // a signed word, 1 or 2 for the library
    selector,         // an unsigned word, 0 to 2 for the library
    word,             // a signed 32-bit parameter word
    uword,            // an unsigned 32-bit value
    text_in,          // a NUL-terminated text ("null" for a null pointer where allowed)
    bytes_in,         // a comma-separated list of byte values
    byte_count,       // the number of bytes of the bytes_in argument, filled in by the tool
    result_words,     // the caller's result array of `size` words
    block_record,     // KalvestaBlockRecord; `size` header words (`size_usb` on a USB card)
    data_record,      // KalvestaDataRecord; `size` header words, then byte samples
    roll_record,      // KalvestaRollRecord
    roll_record_v1v2, // KalvestaRollRecordV1V2
    text_out,         // a text buffer the library fills
    bytes_out,        // a byte buffer the library fills, as long as the board's reply
    serial_reply,     // uint8_t**: the library's serial reply buffer
    serial_size,      // uint32_t*: the size of that reply
    driver_count,     // uint32_t*: the number of drivers found
};

// The `size` of a text_in argument that may be given as "null".
inline constexpr std::uint16_t nullable_text = 1;

struct ArgSpec {
    ArgKind kind;
    std::uint16_t size = 0;     // words, or header words on an ISA card
    std::uint16_t size_usb = 0; // header words on a USB card, when it differs
    std::uint8_t channels = 1;  // how many channels a block record's samples hold
};

// Whether the user gives this argument on the command line.
constexpr bool typed_by_user(ArgKind kind) {
    switch (kind) {
    case ArgKind::channel:
    case ArgKind::selector:
    case ArgKind::word:
    case ArgKind::uword:
    case ArgKind::text_in:
    case ArgKind::bytes_in: return true;
    default: return false;
    }
}

struct ExportSpec {
    std::string_view name;
    std::span<const ArgSpec> args;
    Invoker invoke;
    // Which result codes mean the call did what was asked. Most exports succeed with 0;
    // the rolling reads also with the board's ready status 44, and a few answer 1.
    std::int32_t success = 0;
    std::int32_t also_success = no_second_success;

    static constexpr std::int32_t no_second_success = INT32_MIN;
};

[[nodiscard]] std::span<const ExportSpec> all_exports();
[[nodiscard]] const ExportSpec* find_export(std::string_view name);

[[nodiscard]] constexpr bool is_success(const ExportSpec& signature, std::int32_t code) {
    return code == signature.success || code == signature.also_success;
}

} // namespace kalvesta::cli
