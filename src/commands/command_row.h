// A measurement export is its row: everything that tells one command from another.
// Families keep their rows in one constexpr table each; each export hands its arguments to
// run_command specialised for its row.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/context.h"
#include "frame/dispatch.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/block_read_body.h"
#include "transport/exchange_body.h"
#include "transport/rolling_read_body.h"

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
    const bool known_reader = row.reader <= Reader::roll_v1v2;
    return known_reader && row.name != nullptr && (row.banner != BannerStyle::own_text || row.banner_text != nullptr) &&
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

namespace detail {

// A row's reply words on an ISA card and on a USB card (reply_words_usb 0: the same).
constexpr HeaderWords header_words_of(const CommandRow& row) {
    return HeaderWords{row.reply_words, row.reply_words_usb != 0 ? row.reply_words_usb : row.reply_words};
}

[[gnu::always_inline]] inline uint32_t reply_words_for_card(const CommandRow& row) noexcept {
    const HeaderWords words = header_words_of(row);
    return g_context.RG_bUSBCard == 1 ? words.usb : words.isa;
}

// The one body of every measurement export: banner and channel trace, the channel or
// selector check, the null-pointer check, then the row's single transport call. The row is
// known where the export is compiled, so each export keeps only the checks its row asks
// for and calls its reader directly. The export passes exactly its row's parameter words;
// the row's zero words follow them.
// Traced and untraced, as run_traced describes; paced false leaves the pause test out, for a
// call that found no pause configured.
template <const CommandRow& row, bool traced, bool paced, typename... Word>
[[nodiscard, gnu::always_inline]] inline int32_t run_row(uint32_t board, int32_t channel, void* out,
                                                         Word... given) noexcept {
    static_assert(row_is_sound(row));
    static_assert(sizeof...(given) == row.words, "an export passes its row's parameter words, no more, no fewer");
    constexpr size_t kSent = static_cast<size_t>(row.words) + row.zero_words;
    // Never empty, so that even a row without words stages from real memory.
    const std::array<int32_t, std::max<size_t>(kSent, 1)> padded{static_cast<int32_t>(given)...};
    const Words words(padded.data(), kSent);

    if (traced) {
        trace_banner(row.banner, row.banner == BannerStyle::own_text ? row.banner_text : row.name);
    }
    uint32_t code = row.code;
    if (row.check == Check::channel) {
        if (traced) {
            trace_channel(channel);
        }
        if (channel != 1 && channel != 2) {
            return kBadArgument;
        }
        code = channel == 1 ? row.code : row.code_ch2;
    }
    if (row.check == Check::selector) {
        if (static_cast<uint32_t>(padded[0]) > 2) {
            return kBadArgument;
        }
    }
    if (row.reader != Reader::write_command) {
        if (out == nullptr) {
            return kNullOrCount;
        }
    }

    if (row.reader == Reader::write_command) {
        return write_command_as<traced, paced>(board, kClassMeasure, code, row.timeout_ms, stage_words(words));
    } else if (row.reader == Reader::read_results) {
        return read_results_as<traced, paced>(board, out, code, row.timeout_ms, detail::reply_words_for_card(row),
                                              stage_words(words));
    } else if (row.reader == Reader::read_scope) {
        return block_read<kScope, traced, paced>(board, out, code, row.timeout_ms, detail::header_words_of(row), 0);
    } else if (row.reader == Reader::read_buffer) {
        return block_read<kBuffer, traced, paced>(board, out, code, row.timeout_ms, detail::header_words_of(row),
                                                  stage_words(words));
    } else if (row.reader == Reader::read_data) {
        return block_read<kData, traced, paced>(board, out, code, row.timeout_ms, detail::header_words_of(row),
                                                stage_words(words));
    } else if (row.reader == Reader::read_diesel) {
        return block_read<kDiesel, traced, paced>(board, out, kDieselCode, kDieselTimeoutMs,
                                                  HeaderWords{kDieselHeaderWords, kDieselHeaderWords}, 0);
    } else if (row.reader == Reader::roll_vx) {
        return roll_vx_as<traced, paced>(board, out, code);
    } else { // roll_v1v2: row_is_sound knows no other reader
        return roll_v1v2_as<traced, paced>(board, out, code, row.timeout_ms);
    }
}

// run_row as the body run_export enters.
template <const CommandRow& row> struct RowBody {
    // Only the one-channel rolling read may show the message box.
    static constexpr bool kLeavesFlags = row.reader != Reader::roll_vx;
    template <bool traced, bool paced, typename... Word>
    [[gnu::always_inline]] static int32_t run(uint32_t board, int32_t channel, void* out, Word... given) noexcept {
        return run_row<row, traced, paced>(board, channel, out, given...);
    }
};

} // namespace detail

template <const CommandRow& row, typename... Word>
[[nodiscard, gnu::always_inline]] inline int32_t run_command(uint32_t board, int32_t channel, void* out,
                                                             Word... given) noexcept {
    return run_export<detail::RowBody<row>>(board, channel, out, given...);
}

} // namespace kalvesta
