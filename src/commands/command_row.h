// A measurement export is its row: everything that tells one command from another.
// Families keep their rows in one constexpr table each; the exports hand their arguments
// and their row to run_command.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "frame/trace.h"

namespace kalvesta {

// The transport operation a row's single exchange goes through.
enum class Reader : uint8_t {
    write_command, // parameter words out, no reply data
    read_results,  // reply words into a result array
    read_scope,    // block reply, no parameter words
    read_buffer,   // block reply, 2000-byte sample block, with parameter words
    read_data,     // block reply, 4000-byte sample block, with parameter words
    read_diesel,   // the diesel block read, whose command is its own
    roll_vx,       // one-channel rolling read
    roll_v1v2,     // two-channel rolling read
};

// The argument an export checks before anything is sent.
enum class Check : uint8_t {
    none,
    channel,  // 1 or 2, selecting .code or .code_ch2; traced after the banner
    selector, // parameter word 0, unsigned, at most 2
};

struct CommandRow {
    const char* name; // export name without its leading underscore
    BannerStyle banner = BannerStyle::long_form;
    const char* banner_text = nullptr; // the whole banner, for BannerStyle::own_text
    Check check = Check::none;
    uint8_t code = 0;     // channel 1's code, or the only one
    uint8_t code_ch2 = 0; // channel 2's code (channel rows only)
    uint32_t timeout_ms = 0;
    Reader reader = Reader::write_command;
    uint8_t words = 0;           // parameter words the caller passes
    uint8_t zero_words = 0;      // words of value 0 sent after the caller's
    uint8_t reply_words = 0;     // result words, or header words copied into the record
    uint8_t reply_words_usb = 0; // the same on a USB card, where it differs (0: it does not)
};

inline constexpr int kMaxWords = 10;

// The diesel read sends its own code and timeout, the one-channel rolling read its own
// timeout. A row for them that named a value would suggest it reaches the board.
constexpr bool fixed_parts_left_out(const CommandRow& row) {
    switch (row.reader) {
    case Reader::read_diesel: return row.code == 0 && row.timeout_ms == 0;
    case Reader::roll_vx: return row.timeout_ms == 0;
    default: return row.timeout_ms > 0;
    }
}

// What a row must satisfy for run_command to be safe and for the export to match its table.
constexpr bool row_is_sound(const CommandRow& row) {
    const bool writes = row.reader == Reader::write_command;
    const bool takes_words = writes || row.reader == Reader::read_results || row.reader == Reader::read_buffer ||
                             row.reader == Reader::read_data;
    const bool counted = row.reader == Reader::read_results || row.reader == Reader::read_scope ||
                         row.reader == Reader::read_buffer || row.reader == Reader::read_data;
    return row.name != nullptr && (row.banner != BannerStyle::own_text || row.banner_text != nullptr) &&
           row.words + row.zero_words <= kMaxWords && (takes_words || row.words + row.zero_words == 0) &&
           (row.check != Check::channel || row.code_ch2 == row.code + 1) &&
           (row.check == Check::channel || row.code_ch2 == 0) && (row.check != Check::selector || row.words == 1) &&
           (!counted || row.reply_words > 0 || row.reader == Reader::read_scope) &&
           (row.reader != Reader::read_scope || (row.reply_words <= 9 && row.reply_words_usb <= 9)) &&
           (counted || (row.reply_words == 0 && row.reply_words_usb == 0)) && fixed_parts_left_out(row);
}

template <size_t N> constexpr bool rows_are_sound(const CommandRow (&rows)[N]) {
    return std::all_of(rows, rows + N, [](const CommandRow& row) { return row_is_sound(row); });
}

inline constexpr int32_t kNoChannel = 0;

// The one body of every measurement export: banner and channel trace, the channel or
// selector check, the null-pointer check, then the row's single transport call.
[[nodiscard]] int32_t run_command(const CommandRow& row, uint32_t board, int32_t channel, void* out,
                                  std::initializer_list<int32_t> words) noexcept;

} // namespace kalvesta
