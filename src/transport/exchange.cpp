/*
 * Keeps the trace lines, the guard repair and the empty-read pause that the inline exchange
 * templates call out of line.
 */
#include "transport/exchange.h"

#include <algorithm>
#include <cstring>

#include "frame/alloc.h"
#include "frame/context.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "platform/platform.h"
#include "tarvion/driver.h"

namespace kalvesta {

void note_overrun(uint8_t* block, uint32_t size) noexcept {
    // fetch_guarded returns 0 after this call, so the exchange fails even when the driver reported
    // 1.
    restore_guard(block, size);
    trace_piece(kOverrunLine);
}

void write_send_line(const char* prefix, const MeasBoardStatus& status, uint8_t sent) noexcept {
    char line[500];
    // The size is printed signed: 4294967295 shows as -1.
    trace_format(line, sizeof line, "%sStatus_Comm : %d l_SendResult: %d\nReceived_Data_Size : %d\n", prefix,
                 static_cast<int>(status.Status_Comm), static_cast<int>(sent),
                 static_cast<int32_t>(status.Received_Data_Size));
}

void write_fetch_line(const char* prefix, const MeasBoardStatus& status, uint8_t got) noexcept {
    char line[500];
    trace_format(line, sizeof line, "%sStatus_Comm : %d l_GetResult: %d\n", prefix,
                 static_cast<int>(status.Status_Comm), static_cast<int>(got));
}

void pause_after_empty_read(const char* pause_line) noexcept {
    // Slept whether or not the trace is on, and in addition to any configured pause_ms.
    platform::sleep_ms(10);
    trace_piece(pause_line);
}

} // namespace kalvesta
