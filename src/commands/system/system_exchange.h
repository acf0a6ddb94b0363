// What the system commands (class 0) share: one send of a block they build themselves.
#pragma once

#include <cstdint>

#include "frame/path.h"
#include "transport/exchange.h"

namespace kalvesta {

// Sends a class 0 command with size payload bytes (payload may be null when size is 0).
// Returns l_SendResult; status is written whatever the driver answers.
template <Path path = Path::checked>
[[nodiscard, gnu::always_inline]] inline uint8_t send_system(uint32_t board, uint8_t code, uint32_t timeout_ms,
                                                             const void* payload, uint32_t size,
                                                             MeasBoardStatus& status) noexcept {
    const MeasBoardCmd command = make_command(kClassSystem, code, timeout_ms, size);
    return send_command<path>(board, command, status, payload);
}

} // namespace kalvesta
