// The body of the block reads, for the transport and for exports that compile it inline.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/context.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/block_reads.h"
#include "transport/exchange.h"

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
                                  "ReadResultsScope GetMeasBoardResult\n         ", 2000, true};
inline constexpr BlockRead kBuffer{"Kalvesta : ReadResultsBuffer \n", "ReadResultsBuffer SendMeasBoardCmd \n     ",
                                   "ReadResultsBuffer GetMeasBoardResult \n   ", 2000, false};
inline constexpr BlockRead kData{"Kalvesta : ReadResultsData \n", "ReadResultsData SendMeasBoardCmd \n     ",
                                 "ReadResultsData GetMeasBoardResult \n   ", 4000, false};
inline constexpr BlockRead kDiesel{"Kalvesta : ReadMeasureDiesel\n", "ReadMeasureDiesel SendMeasBoardCmd \n          ",
                                   "ReadMeasureDiesel GetMeasBoardResult\n         ", 2000, false};

// The diesel read's own code, timeout and header words.
inline constexpr uint32_t kDieselCode = 69;
inline constexpr uint32_t kDieselTimeoutMs = 5000;
inline constexpr uint32_t kDieselHeaderWords = 3;

static_assert(kData.sample_bytes == kStageBytes, "the largest sample block is the whole stage");

// The header words a block read copies into the record: on an ISA card, and on a USB card
// (the same for most reads). Where the read is compiled both are usually constants, so each
// copy has a fixed size; one copy of a size chosen at run time would be a loop.
struct HeaderWords {
    uint32_t isa;
    uint32_t usb;
};

[[gnu::always_inline]] inline void copy_header_words(uint8_t* out, const int32_t* header, HeaderWords words) noexcept {
    if (words.usb != words.isa && g_context.RG_bUSBCard == 1) {
        std::memcpy(out, header, std::min<uint32_t>(words.usb, 9) * sizeof(int32_t));
    } else {
        std::memcpy(out, header, std::min<uint32_t>(words.isa, 9) * sizeof(int32_t));
    }
}

[[gnu::always_inline]] inline void failure_pause(const BlockRead& read) noexcept {
    if (read.pause_on_failure) {
        pause_after_empty_read(kScopePauseLine);
    }
}

// The scope's own send line, which shows Status_General too.
void trace_scope_send_line(const MeasBoardStatus& status, uint8_t sent) noexcept;

// The one sequence of the four block reads, untraced or traced (see run_traced). Inline, so
// that an export whose row is known compiles it with its own code, timeout and header size.
template <const BlockRead& read, bool traced, bool paced = true>
[[gnu::always_inline]] inline int32_t read_block(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                                 HeaderWords header_words, size_t count) noexcept {
    if (traced) {
        trace_piece(read.banner);
    }
    MeasBoardStatus status;
    const uint8_t sent = send_staged<paced>(board, kClassMeasure, code, timeout_ms, count, status);
    if (traced) {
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

    return with_reply<paced>(
        board, status,
        [=](const uint8_t* bytes, uint32_t size, uint8_t got, const MeasBoardStatus& announced) noexcept -> int32_t {
            if (traced) {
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
            std::memcpy(g_context.RG_lHeader, bytes, kBlockHeaderBytes);
            stage_samples(bytes, size, kBlockHeaderBytes);
            auto* out = static_cast<uint8_t*>(record);
            std::memcpy(out + kRecordSamplesOffset, g_context.RG_tSamples, read.sample_bytes);
            copy_header_words(out, g_context.RG_lHeader, header_words);
            return status_result(announced);
        });
}

// A block read for a caller that knows the trace state where it is compiled: the untraced
// body inline, the traced one out of line.
template <const BlockRead& read, bool traced, bool paced = true>
[[gnu::always_inline]] inline int32_t block_read(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                                 HeaderWords header_words, size_t count) noexcept {
    if (traced) {
        return run_traced<&read_block<read, true>>(board, record, code, timeout_ms, header_words, count);
    } else {
        return read_block<read, false, paced>(board, record, code, timeout_ms, header_words, count);
    }
}

} // namespace kalvesta
