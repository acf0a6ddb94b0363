// The bodies of WriteCommand and ReadResults, untraced or traced (see run_traced), for the
// transport and for exports that compile them inline with their own row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/result.h"
#include "frame/trace.h"
#include "transport/exchange.h"

namespace kalvesta {

// WriteCommand's opening line and its status line, written while the trace is on.
void trace_write_opening(uint32_t code) noexcept;
void trace_write_status(int32_t value, uint8_t sent) noexcept;

template <bool traced, bool paced = true>
[[gnu::always_inline]] inline int32_t write_words(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms,
                                                  size_t count) noexcept {
    if (traced) {
        trace_write_opening(code);
    }
    MeasBoardStatus status;
    const uint8_t sent = send_staged<paced>(board, cls, code, timeout_ms, count, status);
    const int32_t value = status_result(status);
    if (traced) {
        trace_write_status(value, sent);
    }
    return sent != 0 ? value : kExchangeFailed;
}

template <bool traced, bool paced = true>
[[gnu::always_inline]] inline int32_t read_result_words(uint32_t board, void* result, uint32_t code,
                                                        uint32_t timeout_ms, uint32_t result_words,
                                                        size_t count) noexcept {
    if (traced) {
        trace_piece("Kalvesta : ReadResults\n");
    }
    MeasBoardStatus status;
    const uint8_t sent = send_staged<paced>(board, kClassMeasure, code, timeout_ms, count, status);
    if (traced) {
        write_send_line("ReadResults SendMeasBoardCmd \n          ", status, sent);
    }
    if (sent != 1 || status.Status_Comm != 0) {
        pause_after_empty_read(kScopePauseLine);
        // A send the driver did not take is a failed exchange, whatever the status says.
        return sent != 1 ? kExchangeFailed : status_result(status);
    }

    return with_reply<paced>(
        board, status,
        [=](const uint8_t* bytes, uint32_t size, uint8_t got, const MeasBoardStatus& announced) noexcept -> int32_t {
            if (traced) {
                write_fetch_line("ReadResults GetMeasBoardResult \n         ", announced, got);
            }
            if (got != 1) {
                return kExchangeFailed;
            }
            if (size > 0) {
                const uint64_t room = uint64_t{result_words} * sizeof(int32_t);
                std::memcpy(result, bytes, static_cast<size_t>(std::min<uint64_t>(size, room)));
            } else {
                pause_after_empty_read(kScopePauseLine);
            }
            return status_result(announced);
        });
}

// For a caller that knows the trace state where it is compiled: the untraced body inline,
// the traced one out of line.
template <bool traced, bool paced = true>
[[gnu::always_inline]] inline int32_t write_command_as(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms,
                                                       size_t count) noexcept {
    if (traced) {
        return run_traced<&write_words<true>>(board, cls, code, timeout_ms, count);
    } else {
        return write_words<false, paced>(board, cls, code, timeout_ms, count);
    }
}

template <bool traced, bool paced = true>
[[gnu::always_inline]] inline int32_t read_results_as(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms,
                                                      uint32_t result_words, size_t count) noexcept {
    if (traced) {
        return run_traced<&read_result_words<true>>(board, result, code, timeout_ms, result_words, count);
    } else {
        return read_result_words<false, paced>(board, result, code, timeout_ms, result_words, count);
    }
}

} // namespace kalvesta
