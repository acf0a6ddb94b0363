/*
 * Puts class, code, timeout and payload size into one command block, then returns send_command's
 * result to the caller unchanged.
 */
#include "maintenance/system_exchange.h"

namespace kalvesta {

uint8_t send_system(uint32_t board, uint8_t code, uint32_t timeout_ms, const void* payload, uint32_t size,
                    MeasBoardStatus& status) noexcept {
    const MeasBoardCmd command = make_command(kClassSystem, code, timeout_ms, size);
    return send_command(board, command, status, payload);
}

} // namespace kalvesta
