// The rolling reads: a header whose size depends on the card kind, with the element counts
// that say how many 16-bit samples follow, copied into a rolling record.
#pragma once

#include <cstdint>
#include <cstring>

#include "frame/context.h"
#include "frame/path.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/block_read.h"
#include "transport/exchange.h"
#include "transport/wire_limits.h"

namespace kalvesta {

// The message box of a one-channel read whose count does not fit the record.
void report_roll_count(int32_t count) noexcept;

inline constexpr uint32_t kRollVXTimeout = 5000;
inline constexpr uint32_t kHalfCapacity = kRollCapacity / 2;

// The card kind decides the header's size and where the counts stand in it.
struct RollLayout {
    uint32_t header_words;
    int count1_word;
    int count2_word;
};

inline constexpr RollLayout kIsaLayout{kBlockHeaderWords, 2, 5};
inline constexpr RollLayout kUsbLayout{kBlockHeaderWords, 3, 7};
inline constexpr RollLayout kUsbJovLayout{kUsbJovRollHeaderWords, 3, 7}; // a USB_JOV card is a USB card too
static_assert(kUsbLayout.header_words == kIsaLayout.header_words &&
                  kUsbLayout.count1_word == kIsaLayout.count1_word + 1 &&
                  kUsbLayout.count2_word == kIsaLayout.count2_word + 2,
              "the checked path steps from the ISA layout to the USB one");
static_assert(kUsbJovLayout.header_words == kUsbLayout.header_words + 1 &&
                  kUsbJovLayout.count1_word == kUsbLayout.count1_word &&
                  kUsbJovLayout.count2_word == kUsbLayout.count2_word,
              "the checked path steps from the USB layout to the USB_JOV one");

// Runs use(layout) with the last started card's layout. On the plain path use is written
// out once per layout, each with its offsets and sizes fixed, so that no copy has a size
// chosen at run time; the checked path keeps one use.
template <Path path, typename Use> [[gnu::always_inline]] inline int32_t with_layout(Use use) noexcept {
    if constexpr (path == Path::plain) {
        if (g_context.usb_card == 0) {
            return use(kIsaLayout);
        }
        if (g_context.usb_jov_card == 0) {
            return use(kUsbLayout);
        }
        return use(kUsbJovLayout);
    } else {
        // The checked path's one use, the layout the plain path would choose, made from the
        // two flags (each 0 or 1) by the steps between the layouts, so that it needs no table.
        const auto usb = static_cast<int>(g_context.usb_card != 0);
        const auto jov = static_cast<uint32_t>(usb != 0 && g_context.usb_jov_card != 0);
        return use(
            RollLayout{kIsaLayout.header_words + jov, kIsaLayout.count1_word + usb, kIsaLayout.count2_word + 2 * usb});
    }
}

// The header into the record: the nine words every card sends, then the tenth of a
// USB_JOV card, each of a size known here.
[[gnu::always_inline]] inline void copy_roll_header(uint8_t* out, const uint8_t* reply,
                                                    uint32_t header_bytes) noexcept {
    std::memcpy(out, reply, kBlockHeaderBytes);
    if (header_bytes > kBlockHeaderBytes) {
        std::memcpy(out + kBlockHeaderBytes, reply + kBlockHeaderBytes, sizeof(int32_t));
    }
}

[[gnu::always_inline]] inline int32_t header_word(const uint8_t* reply, int index) noexcept {
    int32_t word;
    std::memcpy(&word, reply + static_cast<size_t>(index) * 4, sizeof word);
    return word;
}

// Whether a send left a reply to fetch: the driver took it and the board answered 0 or 44.
[[gnu::always_inline]] inline bool ready(uint8_t sent, const MeasBoardStatus& status) noexcept {
    return sent == 1 && (status.Status_Comm == 0 || status.Status_Comm == 44);
}

inline constexpr const char* kRollVXPause = "ReadRollVX GetMeasBoardResult\n         Tempo 10ms";
inline constexpr const char* kRollV1V2Pause = "ReadRollV1V2 GetMeasBoardResult\n         Tempo 10ms";

// What distinguishes the two reads: their lines, and what each makes of its fetched reply
// for one card layout (take).
struct RollVX {
    static constexpr const char* kSendPrefix = "ReadRollVX SendMeasBoardCmd \n   ";
    static constexpr const char* kPauseLine = kRollVXPause;
    template <Path path>
    [[gnu::always_inline]] static int32_t take(const RollLayout layout, void* record, const uint8_t* reply,
                                               uint32_t reply_size, uint8_t got,
                                               const MeasBoardStatus& announced) noexcept {
        const uint32_t header_bytes = layout.header_words * sizeof(int32_t);
        const bool whole_header = reply_size >= header_bytes;
        // Without a whole header (nine words, ten on a USB_JOV card) there is no count to show:
        // the line shows 0.
        const int32_t shown = got == 1 && whole_header ? header_word(reply, layout.count1_word) : 0;
        if constexpr (path == Path::checked) {
            char line[500];
            trace_format(line, sizeof line,
                         "ReadRollVX GetMeasBoardResult \n    Status_Comm : %d l_GetResult: %d\n nbre r\xE9"
                         "el d'acqui: %d\n",
                         static_cast<int>(announced.Status_Comm), static_cast<int>(got), shown);
        }
        if (got != 1) {
            return kExchangeFailed;
        }
        if (!whole_header) {
            pause_after_empty_read(kRollVXPause);
            return kExchangeFailed;
        }

        auto* out = static_cast<uint8_t*>(record);
        copy_roll_header(out, reply, header_bytes);
        const int32_t count = shown;
        if (count < 0 || count > kRollCapacity) {
            report_roll_count(count);
            return kNullOrCount;
        }
        stage_samples(reply, reply_size, header_bytes);
        std::memcpy(out + kRecordSamplesOffset, g_context.sample_stage, static_cast<size_t>(count) * 2);
        return status_result(announced);
    }
};

struct RollV1V2 {
    static constexpr const char* kSendPrefix = "ReadRollV1V2 SendMeasBoardCmd \n    ";
    static constexpr const char* kPauseLine = kRollV1V2Pause;
    template <Path path>
    [[gnu::always_inline]] static int32_t take(const RollLayout layout, void* record, const uint8_t* reply,
                                               uint32_t reply_size, uint8_t got,
                                               const MeasBoardStatus& announced) noexcept {
        if constexpr (path == Path::checked) {
            write_fetch_line("ReadRollV1V2 GetMeasBoardResult \n    ", announced, got);
        }
        const uint32_t header_bytes = layout.header_words * sizeof(int32_t);
        if (got != 1 || reply_size < header_bytes) {
            return kExchangeFailed;
        }

        auto* out = static_cast<uint8_t*>(record);
        copy_roll_header(out, reply, header_bytes);
        const int32_t c1 = header_word(reply, layout.count1_word);
        const int32_t c2 = header_word(reply, layout.count2_word);
        if (c1 < 0 || c2 < 0 || int64_t{c1} + int64_t{c2} > kRollCapacity) {
            return kNullOrCount;
        }
        stage_samples(reply, reply_size, header_bytes);
        const auto n1 = static_cast<uint32_t>(c1);
        const auto n2 = static_cast<uint32_t>(c2);
        if (n1 > 0 && n2 <= kHalfCapacity) {
            std::memcpy(out + kRecordSamplesOffset, g_context.sample_stage, static_cast<size_t>(n1) * 2);
        }
        if (n2 > 0 && n1 <= kHalfCapacity) {
            // A second channel too long for its half takes the whole sample area instead, as a
            // long first channel does, so nothing lands past the record's end.
            const uint32_t to = n2 <= kHalfCapacity ? kChannel2RecordOffset : kRecordSamplesOffset;
            std::memcpy(out + to, g_context.sample_stage + kChannel2StageOffset, static_cast<size_t>(n2) * 2);
        }
        if (n1 == 0 && n2 == 0) {
            pause_after_empty_read(kRollV1V2Pause);
        }
        return status_result(announced);
    }
};

// The sequence both reads share: the send and its line; when the reply is not ready, the
// 10 ms pause and the result; else the fetch, and the reply taken for the card's layout.
template <typename Read, Path path>
[[gnu::always_inline]] inline int32_t roll_read(uint32_t board, void* record, const MeasBoardCmd& command) noexcept {
    MeasBoardStatus status;
    const uint8_t sent = send_command<path>(board, command, status, nullptr);
    if constexpr (path == Path::checked) {
        write_send_line(Read::kSendPrefix, status, sent);
    }
    if (!ready(sent, status)) {
        pause_after_empty_read(Read::kPauseLine);
        return sent != 1 ? kExchangeFailed : status_result(status);
    }
    return with_reply<path>(
        board, status,
        [=](const uint8_t* reply, uint32_t size, uint8_t got, const MeasBoardStatus& announced) noexcept -> int32_t {
            return with_layout<path>([&](const RollLayout layout) noexcept {
                return Read::template take<path>(layout, record, reply, size, got, announced);
            });
        });
}

// ReadRollVX: one channel, its own timeout.
template <Path path>
[[gnu::always_inline]] inline int32_t roll_vx(uint32_t board, void* record, uint32_t code) noexcept {
    if constexpr (path == Path::checked) {
        trace_piece("Kalvesta : ReadRollVX : \n");
    }
    return roll_read<RollVX, path>(board, record, make_command(kClassMeasure, code, kRollVXTimeout, 0));
}

// ReadRollV1V2: both channels.
template <Path path>
[[gnu::always_inline]] inline int32_t roll_v1v2(uint32_t board, void* record, uint32_t code,
                                                uint32_t timeout_ms) noexcept {
    return roll_read<RollV1V2, path>(board, record, make_command(kClassMeasure, code, timeout_ms, 0));
}

} // namespace kalvesta
