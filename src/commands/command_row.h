// A measurement export is its row: everything that tells one command from another.
// Families keep their rows in one constexpr table each; each export hands its arguments to
// run_command specialised for its row, which enters the row's body through the one door.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/context.h"
#include "frame/dispatch.h"
#include "frame/path.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/block_read.h"
#include "transport/read_results.h"
#include "transport/rolling_read.h"
#include "transport/wire_limits.h"
#include "transport/write_command.h"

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

// The rules a row keeps for run_command to be safe and for the export to match its table, one
// type each, named for what it asks. A row that breaks one where it is checked at compile time
// stops the build with a message that names the rule (see row_breaks_rule).
namespace row_rule {

constexpr bool takes_words(Reader reader) {
    return reader == Reader::write_command || reader == Reader::read_results || reader == Reader::read_buffer ||
           reader == Reader::read_data;
}
// The readers whose reply has a row-given length.
constexpr bool counted(Reader reader) {
    return reader == Reader::read_results || reader == Reader::read_scope || reader == Reader::read_buffer ||
           reader == Reader::read_data;
}

// A corrupted or newer row would reach RowBody::run's last branch as the two-channel rolling read.
struct ReaderIsOneRunRowKnows {
    static constexpr bool holds(const CommandRow& row) { return row.reader <= Reader::roll_v1v2; }
};
struct NamesItsExport {
    static constexpr bool holds(const CommandRow& row) { return row.name != nullptr; }
};
struct OwnBannerHasItsText {
    static constexpr bool holds(const CommandRow& row) {
        return row.banner != BannerStyle::own_text || row.banner_text != nullptr;
    }
};
struct WordsFitOneCommand {
    static constexpr bool holds(const CommandRow& row) { return row.words + row.zero_words <= kMaxWords; }
};
struct WordsOnlyForAReaderThatSendsThem {
    static constexpr bool holds(const CommandRow& row) {
        return takes_words(row.reader) || row.words + row.zero_words == 0;
    }
};
struct ChannelTwoCodeFollowsChannelOne {
    static constexpr bool holds(const CommandRow& row) {
        return row.check != Check::channel || row.code_ch2 == row.code + 1;
    }
};
struct SecondCodeOnlyWithAChannel {
    static constexpr bool holds(const CommandRow& row) { return row.check == Check::channel || row.code_ch2 == 0; }
};
struct SelectorIsTheOnlyWord {
    static constexpr bool holds(const CommandRow& row) { return row.check != Check::selector || row.words == 1; }
};
// The scope read may copy no header words; every other counted read returns some.
struct CountedReadHasAWordCount {
    static constexpr bool holds(const CommandRow& row) {
        return !counted(row.reader) || row.reply_words > 0 || row.reader == Reader::read_scope;
    }
};
struct HeaderWordsFitABlockHeader {
    static constexpr bool holds(const CommandRow& row) {
        return row.reader != Reader::read_scope ||
               (row.reply_words <= kBlockHeaderWords && row.reply_words_usb <= kBlockHeaderWords);
    }
};
struct ReplyWordsOnlyForACountedRead {
    static constexpr bool holds(const CommandRow& row) {
        return counted(row.reader) || (row.reply_words == 0 && row.reply_words_usb == 0);
    }
};
// The diesel read sends its own code and timeout, the one-channel rolling read its own
// timeout. A row for them that named a value would suggest it reaches the board.
struct TimeoutGivenWhereTheReaderHasNone {
    static constexpr bool holds(const CommandRow& row) {
        const bool own_timeout = row.reader == Reader::read_diesel || row.reader == Reader::roll_vx;
        return own_timeout ? row.timeout_ms == 0 : row.timeout_ms > 0;
    }
};
struct DieselRowNamesNoCode {
    static constexpr bool holds(const CommandRow& row) { return row.reader != Reader::read_diesel || row.code == 0; }
};

} // namespace row_rule

// Declared only, so that constant evaluation stops where a row breaks Rule: the compiler's
// message reads "call to non-constexpr function row_breaks_rule<row_rule::...>" and, from
// RowBody::run, names the row.
template <typename Rule> void row_breaks_rule();

template <typename... Rule> struct RowRules {
    static constexpr bool all_hold(const CommandRow& row) { return (Rule::holds(row) && ...); }
    static consteval bool enforce(const CommandRow& row) {
        ((Rule::holds(row) ? void() : row_breaks_rule<Rule>()), ...);
        return true;
    }
};

using EveryRowRule = RowRules<row_rule::ReaderIsOneRunRowKnows, row_rule::NamesItsExport, row_rule::OwnBannerHasItsText,
                              row_rule::WordsFitOneCommand, row_rule::WordsOnlyForAReaderThatSendsThem,
                              row_rule::ChannelTwoCodeFollowsChannelOne, row_rule::SecondCodeOnlyWithAChannel,
                              row_rule::SelectorIsTheOnlyWord, row_rule::CountedReadHasAWordCount,
                              row_rule::HeaderWordsFitABlockHeader, row_rule::ReplyWordsOnlyForACountedRead,
                              row_rule::TimeoutGivenWhereTheReaderHasNone, row_rule::DieselRowNamesNoCode>;

constexpr bool row_is_sound(const CommandRow& row) { return EveryRowRule::all_hold(row); }

// True, or a compile error naming the first rule a row breaks.
consteval bool row_keeps_every_rule(const CommandRow& row) { return EveryRowRule::enforce(row); }

template <size_t N> consteval bool rows_are_sound(const CommandRow (&rows)[N]) {
    for (const CommandRow& row : rows) {
        (void)row_keeps_every_rule(row);
    }
    return true;
}

inline constexpr int32_t kNoChannel = 0;

namespace detail {

// A row's reply words on an ISA card and on a USB card (reply_words_usb 0: the same).
constexpr HeaderWords header_words_of(const CommandRow& row) {
    return HeaderWords{row.reply_words, row.reply_words_usb != 0 ? row.reply_words_usb : row.reply_words};
}

[[gnu::always_inline]] inline uint32_t reply_words_for_card(const CommandRow& row) noexcept {
    const HeaderWords words = header_words_of(row);
    return g_context.usb_card == 1 ? words.usb : words.isa;
}

// The one body of every measurement export: banner and channel trace, the channel or
// selector check, the null-pointer check, then the row's single transport call. The row is
// a constant where the export is compiled, so each export keeps only the checks its row
// asks for and calls its reader directly. The export passes exactly its row's parameter
// words; the row's zero words follow them.
template <const CommandRow& row> struct RowBody {
    // Only the one-channel rolling read may show the message box.
    static constexpr bool kLeavesFlags = row.reader != Reader::roll_vx;

    template <Path path, typename... Word>
    [[nodiscard, gnu::always_inline]] static int32_t run(uint32_t board, int32_t channel, void* out,
                                                         Word... given) noexcept {
        static_assert(row_keeps_every_rule(row));
        static_assert(sizeof...(given) == row.words, "an export passes its row's parameter words, no more, no fewer");
        constexpr size_t kSent = static_cast<size_t>(row.words) + row.zero_words;
        // Never empty, so that even a row without words stages from real memory.
        const std::array<int32_t, std::max<size_t>(kSent, 1)> padded{static_cast<int32_t>(given)...};
        const Words words(padded.data(), kSent);

        if constexpr (path == Path::checked) {
            trace_banner(row.banner, row.banner == BannerStyle::own_text ? row.banner_text : row.name);
        }
        uint32_t code = row.code;
        if (row.check == Check::channel) {
            if constexpr (path == Path::checked) {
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
            return write_command<path>(board, kClassMeasure, code, row.timeout_ms, stage_words(words));
        } else if (row.reader == Reader::read_results) {
            return read_results<path>(board, out, code, row.timeout_ms, reply_words_for_card(row), stage_words(words));
        } else if (row.reader == Reader::read_scope) {
            return block_read<kScope, path>(board, out, code, row.timeout_ms, header_words_of(row), 0);
        } else if (row.reader == Reader::read_buffer) {
            return block_read<kBuffer, path>(board, out, code, row.timeout_ms, header_words_of(row),
                                             stage_words(words));
        } else if (row.reader == Reader::read_data) {
            return block_read<kData, path>(board, out, code, row.timeout_ms, header_words_of(row), stage_words(words));
        } else if (row.reader == Reader::read_diesel) {
            return block_read<kDiesel, path>(board, out, kDieselCode, kDieselTimeoutMs,
                                             HeaderWords{kDieselHeaderWords, kDieselHeaderWords}, 0);
        } else if (row.reader == Reader::roll_vx) {
            return roll_vx<path>(board, out, code);
        } else { // roll_v1v2: row_is_sound knows no other reader
            return roll_v1v2<path>(board, out, code, row.timeout_ms);
        }
    }
};

} // namespace detail

// A measurement export: its row's body, entered through the one door.
template <const CommandRow& row, typename... Word>
[[nodiscard, gnu::always_inline]] inline int32_t run_command(uint32_t board, int32_t channel, void* out,
                                                             Word... given) noexcept {
    return run_export<detail::RowBody<row>>(board, channel, out, given...);
}

} // namespace kalvesta
