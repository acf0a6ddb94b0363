// The block reads: a reply of nine header words and then sample data, staged in the context
// and copied into the caller's block record. Four reads share the one sequence.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/context.h"
#include "frame/path.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/exchange.h"
#include "transport/wire_limits.h"

namespace kalvesta {

// What distinguishes the four block reads; the sequence itself is one.
struct BlockRead {
    const char* banner;
    const char* send_prefix; // nullptr: the scope's own send line, which shows Status_General too
    const char* fetch_prefix;
    uint32_t sample_bytes;
    bool pause_on_failure; // only the scope read pauses on a refused send or a short reply
};

inline constexpr BlockRead kScope{"Kalvesta : ReadResultsScope\n", nullptr,
                                  "ReadResultsScope GetMeasBoardResult\n         ", kBlockSampleBytes, true};
inline constexpr BlockRead kBuffer{"Kalvesta : ReadResultsBuffer \n", "ReadResultsBuffer SendMeasBoardCmd \n     ",
                                   "ReadResultsBuffer GetMeasBoardResult \n   ", kBlockSampleBytes, false};
inline constexpr BlockRead kData{"Kalvesta : ReadResultsData \n", "ReadResultsData SendMeasBoardCmd \n     ",
                                 "ReadResultsData GetMeasBoardResult \n   ", kStageBytes, false};
inline constexpr BlockRead kDiesel{"Kalvesta : ReadMeasureDiesel\n", "ReadMeasureDiesel SendMeasBoardCmd \n          ",
                                   "ReadMeasureDiesel GetMeasBoardResult\n         ", kBlockSampleBytes, false};

// The diesel read's own code and timeout.
inline constexpr uint32_t kDieselCode = 69;
inline constexpr uint32_t kDieselTimeoutMs = 5000;

static_assert(kData.sample_bytes == kStageBytes, "the largest sample block is the whole stage");

// Copies a reply's data part (from reply byte data_offset on) to the start of the sample
// stage. What does not fit in the stage is dropped.
[[gnu::always_inline]] inline void stage_samples(const uint8_t* reply, uint32_t reply_size,
                                                 uint32_t data_offset) noexcept {
    const uint32_t data_size = reply_size - data_offset;
    std::memcpy(g_context.sample_stage, reply + data_offset, std::min<uint32_t>(data_size, kStageBytes));
}

// The header words a block read copies into the record: on an ISA card, and on a USB card
// (the same for most reads). A row gives both.
struct HeaderWords {
    uint32_t isa;
    uint32_t usb;
};

[[gnu::always_inline]] inline void copy_header_words(uint8_t* out, const int32_t* header, HeaderWords words) noexcept {
    if (words.usb != words.isa && g_context.usb_card == 1) {
        std::memcpy(out, header, std::min(words.usb, kBlockHeaderWords) * sizeof(int32_t));
    } else {
        std::memcpy(out, header, std::min(words.isa, kBlockHeaderWords) * sizeof(int32_t));
    }
}

[[gnu::always_inline]] inline void failure_pause(const BlockRead& read) noexcept {
    if (read.pause_on_failure) {
        pause_after_empty_read(kScopePauseLine);
    }
}

// The scope's own send line, which shows Status_General too.
void trace_scope_send_line(const MeasBoardStatus& status, uint8_t sent) noexcept;

// The one sequence of the four block reads: the command for the first count staging words,
// the reply's header into the staging words and its data into the sample stage, then the
// row's sample block and header words into the record.
template <const BlockRead& read, Path path>
[[gnu::always_inline]] inline int32_t block_read(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                                 HeaderWords header_words, size_t count) noexcept {
    if constexpr (path == Path::checked) {
        trace_piece(read.banner);
    }
    MeasBoardStatus status;
    const uint8_t sent = send_words<path>(board, kClassMeasure, code, timeout_ms, count, status);
    if constexpr (path == Path::checked) {
        if (read.send_prefix == nullptr) {
            trace_scope_send_line(status, sent);
        } else {
            write_send_line(read.send_prefix, status, sent);
        }
    }

    if (sent != 1 || status.Status_Comm != 0) {
        failure_pause(read);
        return sent != 1 ? kExchangeFailed : status_result(status);
    }

    return with_reply<path>(
        board, status,
        [=](const uint8_t* bytes, uint32_t size, uint8_t got, const MeasBoardStatus& announced) noexcept -> int32_t {
            if constexpr (path == Path::checked) {
                write_fetch_line(read.fetch_prefix, announced, got);
            }
            if (got != 1) {
                return kExchangeFailed;
            }
            if (size < kBlockHeaderBytes) {
                // No whole header: nothing usable, and a short reply is not a successful read.
                failure_pause(read);
                return kExchangeFailed;
            }
            std::memcpy(g_context.staging_words, bytes, kBlockHeaderBytes);
            stage_samples(bytes, size, kBlockHeaderBytes);
            auto* out = static_cast<uint8_t*>(record);
            std::memcpy(out + kRecordSamplesOffset, g_context.sample_stage, read.sample_bytes);
            copy_header_words(out, g_context.staging_words, header_words);
            return status_result(announced);
        });
}

} // namespace kalvesta
