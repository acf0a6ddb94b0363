#include "transport/exchange.h"

#include "transport/exchange_body.h"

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
    restore_guard(block, size);
    trace_piece(kOverrunLine);
}

void write_send_line(const char* prefix, const MeasBoardStatus& status, uint8_t sent) noexcept {
    char line[500];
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
    platform::sleep_ms(10);
    trace_piece(pause_line);
}

void trace_write_opening(uint32_t code) noexcept {
    char line[50];
    trace_piece("Kalvesta : WriteCommand : ");
    trace_format(line, sizeof line, "%02X \n", code);
}

void trace_write_status(int32_t value, uint8_t sent) noexcept {
    char line[100];
    trace_format(line, sizeof line, "Status_Comm : %d l_SendResult = %d\n", value, static_cast<int>(sent));
}

int32_t write_staged(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms, size_t count) noexcept {
    return run_as_exports_do([=]<bool traced, bool paced>() noexcept {
        return write_command_as<traced, paced>(board, cls, code, timeout_ms, count);
    });
}

int32_t read_results_staged(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms, uint32_t result_words,
                            size_t count) noexcept {
    return run_as_exports_do([=]<bool traced, bool paced>() noexcept {
        return read_results_as<traced, paced>(board, result, code, timeout_ms, result_words, count);
    });
}

} // namespace kalvesta
