/*
 * Runs a command described by a constant row: checks the arguments, builds the payload and returns
 * what the row's reader gives. Refusals come in order: nested call, channel, selector, null
 * output. The card flag in the shared context picks the reply length.
 */
#include <cstddef>

#include "commands/command_row.h"
#include "frame/context.h"
#include "frame/driver_call.h"
#include "frame/result.h"
#include "transport/block_reads.h"
#include "transport/exchange.h"
#include "transport/rolling_reads.h"

namespace kalvesta {
namespace {

uint32_t reply_words_for_card(const CommandRow& row) noexcept {
    // Zero in reply_words_usb means no separate USB count: with 8 and 0, a USB card gets 8 too.
    return row.reply_words_usb != 0 && g_context.RG_bUSBCard == 1 ? row.reply_words_usb : row.reply_words;
}

} // namespace

int32_t run_command(const CommandRow& row, uint32_t board, int32_t channel, void* out,
                    std::initializer_list<int32_t> words) noexcept {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    trace_banner(row.banner, row.banner == BannerStyle::own_text ? row.banner_text : row.name);
    uint32_t code = row.code;
    if (row.check == Check::channel) {
        trace_channel(channel);
        if (channel != 1 && channel != 2) {
            return kBadArgument;
        }
        code = channel == 1 ? row.code : row.code_ch2;
    }
    // The cast turns -1 into 4294967295, so one comparison keeps 0 to 2. The size test comes first
    // because an empty list has no first element.
    if (row.check == Check::selector && (words.size() == 0 || static_cast<uint32_t>(*words.begin()) > 2)) {
        return kBadArgument;
    }
    if (row.reader != Reader::write_command && out == nullptr) {
        return kNullOrCount;
    }

    // Zero filling supplies missing arguments and the trailing zero words: words 3, zero_words 1
    // and arguments a, b give a, b, 0, 0. The sum must stay within kMaxWords.
    int32_t sent[kMaxWords] = {};
    const size_t count = std::min<size_t>(words.size(), row.words);
    std::copy_n(words.begin(), count, sent);
    const Words payload(sent, static_cast<size_t>(row.words) + row.zero_words);

    switch (row.reader) {
    case Reader::write_command: return WriteCommand(board, kClassMeasure, code, row.timeout_ms, payload);
    case Reader::read_results: return ReadResults(board, out, code, row.timeout_ms, reply_words_for_card(row), payload);
    case Reader::read_scope: return ReadResultsScope(board, out, code, row.timeout_ms, reply_words_for_card(row));
    case Reader::read_buffer:
        return ReadResultsBuffer(board, out, code, row.timeout_ms, reply_words_for_card(row), payload);
    case Reader::read_data:
        return ReadResultsData(board, out, code, row.timeout_ms, reply_words_for_card(row), payload);
    case Reader::read_diesel: return ReadMeasureDiesel(board, out);
    case Reader::roll_vx: return ReadRollVX(board, out, code);
    case Reader::roll_v1v2: return ReadRollV1V2(board, out, code, row.timeout_ms);
    }
    return kExchangeFailed;
}

} // namespace kalvesta
