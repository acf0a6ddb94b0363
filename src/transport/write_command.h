// WriteCommand: a command with parameter words and no reply data.
#pragma once

#include <cstdint>

#include "frame/path.h"
#include "frame/result.h"
#include "transport/exchange.h"

namespace kalvesta {

// The opening line and the status line, written while the trace is on.
void trace_write_opening(uint32_t code) noexcept;
void trace_write_status(int32_t value, uint8_t sent) noexcept;

// Sends the command for the first count staging words. The board's Status_Comm, or 254 for
// a send the driver refused (and for a set general status).
template <Path path>
[[gnu::always_inline]] inline int32_t write_command(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms,
                                                    size_t count) noexcept {
    if constexpr (path == Path::checked) {
        trace_write_opening(code);
    }
    MeasBoardStatus status;
    const uint8_t sent = send_words<path>(board, cls, code, timeout_ms, count, status);
    const int32_t value = status_result(status);
    if constexpr (path == Path::checked) {
        trace_write_status(value, sent);
    }
    return sent != 0 ? value : kExchangeFailed;
}

} // namespace kalvesta
