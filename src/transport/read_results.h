// ReadResults: a command with parameter words whose reply is a few 32-bit result words,
// copied into the caller's result array.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/path.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/exchange.h"

namespace kalvesta {

// Sends the command for the first count staging words and copies at most result_words words
// of the reply into result. The board's Status_Comm, or 254 for a failed exchange.
template <Path path>
[[gnu::always_inline]] inline int32_t read_results(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms,
                                                   uint32_t result_words, size_t count) noexcept {
    if constexpr (path == Path::checked) {
        trace_piece("Kalvesta : ReadResults\n");
    }
    MeasBoardStatus status;
    const uint8_t sent = send_words<path>(board, kClassMeasure, code, timeout_ms, count, status);
    if constexpr (path == Path::checked) {
        write_send_line("ReadResults SendMeasBoardCmd \n          ", status, sent);
    }
    if (sent != 1 || status.Status_Comm != 0) {
        pause_after_empty_read(kScopePauseLine);
        // A send the driver did not take is a failed exchange, whatever the status says.
        return sent != 1 ? kExchangeFailed : status_result(status);
    }

    return with_reply<path>(
        board, status,
        [=](const uint8_t* bytes, uint32_t size, uint8_t got, const MeasBoardStatus& announced) noexcept -> int32_t {
            if constexpr (path == Path::checked) {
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

} // namespace kalvesta
