/*
 * Formats the trace of one write: the opening goes out before the send, the status line after it.
 */
#include "transport/write_command.h"

#include "frame/trace.h"

namespace kalvesta {

void trace_write_opening(uint32_t code) noexcept {
    char line[50];
    trace_piece("Kalvesta : WriteCommand : ");
    // Pads to two hex digits, so code 7 shows as 07.
    trace_format(line, sizeof line, "%02X \n", code);
}

void trace_write_status(int32_t value, uint8_t sent) noexcept {
    char line[100];
    trace_format(line, sizeof line, "Status_Comm : %d l_SendResult = %d\n", value, static_cast<int>(sent));
}

} // namespace kalvesta
