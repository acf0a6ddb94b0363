#include "transport/exchange.h"

#include <algorithm>
#include <cstring>

#include "frame/alloc.h"
#include "frame/context.h"
#include "frame/driver_call.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "platform/platform.h"
#include "transport/driver.h"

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

namespace {

void trace_write_opening(uint32_t code) noexcept {
    char line[50];
    trace_piece("Kalvesta : WriteCommand : ");
    trace_format(line, sizeof line, "%02X \n", code);
}

void trace_write_status(int32_t value, uint8_t sent) noexcept {
    char line[100];
    trace_format(line, sizeof line, "Status_Comm : %d l_SendResult = %d\n", value, static_cast<int>(sent));
}

template <bool traced>
int32_t write_words(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms, size_t count) noexcept {
    if constexpr (traced) {
        trace_write_opening(code);
    }
    MeasBoardStatus status;
    const uint8_t sent = send_staged(board, cls, code, timeout_ms, count, status);
    const int32_t value = status_result(status);
    if constexpr (traced) {
        trace_write_status(value, sent);
    }
    return sent != 0 ? value : kExchangeFailed;
}

template <bool traced>
int32_t read_result_words(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms, uint32_t result_words,
                          size_t count) noexcept {
    if constexpr (traced) {
        trace_piece("Kalvesta : ReadResults\n");
    }
    MeasBoardStatus status;
    const uint8_t sent = send_staged(board, kClassMeasure, code, timeout_ms, count, status);
    if constexpr (traced) {
        trace_send_line("ReadResults SendMeasBoardCmd \n          ", status, sent);
    }
    if (sent != 1 || status.Status_Comm != 0) {
        pause_after_empty_read(kScopePauseLine);
        // A send the driver did not take is a failed exchange, whatever the status says.
        return sent != 1 ? kExchangeFailed : status_result(status);
    }

    const FetchedReply reply = fetch_announced(board, status);
    if (!reply.bytes.ok()) {
        return kExchangeFailed;
    }
    if constexpr (traced) {
        trace_fetch_line("ReadResults GetMeasBoardResult \n         ", status, reply.got);
    }
    if (reply.got != 1) {
        return kExchangeFailed;
    }
    const uint32_t reply_size = reply.size;
    if (reply_size > 0) {
        const uint64_t room = uint64_t{result_words} * sizeof(int32_t);
        std::memcpy(result, reply.bytes.data(), static_cast<size_t>(std::min<uint64_t>(reply_size, room)));
    } else {
        pause_after_empty_read(kScopePauseLine);
    }
    return status_result(status);
}

} // namespace

int32_t write_staged(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms, size_t count) noexcept {
    if (trace_on()) {
        return run_traced<&write_words<true>>(board, cls, code, timeout_ms, count);
    }
    return write_words<false>(board, cls, code, timeout_ms, count);
}

int32_t read_results_staged(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms, uint32_t result_words,
                            size_t count) noexcept {
    if (trace_on()) {
        return run_traced<&read_result_words<true>>(board, result, code, timeout_ms, result_words, count);
    }
    return read_result_words<false>(board, result, code, timeout_ms, result_words, count);
}

} // namespace kalvesta
