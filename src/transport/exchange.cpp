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
namespace {

void pace() noexcept {
    if (g_context.RG_lDelay != 0) {
        platform::sleep_ms(g_context.RG_lDelay);
    }
}

} // namespace

MeasBoardCmd make_command(uint32_t cls, uint32_t code, uint32_t timeout_ms, uint32_t data_size) noexcept {
    MeasBoardCmd command{};
    command.Class = cls != 0 ? kClassMeasure : kClassSystem;
    command.Code = static_cast<uint8_t>(code & 0xFFU);
    command.Marker = kMarker;
    command.Timeout = timeout_ms;
    command.DataSize = data_size;
    return command;
}

uint8_t send_command(uint32_t board, const MeasBoardCmd& command, MeasBoardStatus& status,
                     const void* payload) noexcept {
    status = MeasBoardStatus{};
    pace();
    const DriverCallScope inside;
    return SendMeasBoardCmd(board, &command, &status, payload);
}

uint8_t fetch_reply(uint32_t board, uint32_t size, void* buffer) noexcept {
    pace();
    const DriverCallScope inside;
    return GetMeasBoardResult(board, size, buffer);
}

FetchedReply fetch_announced(uint32_t board, MeasBoardStatus& status, AllocSite site) noexcept {
    const MeasBoardStatus announced = status;
    FetchedReply fetched{ScopedBuffer(site, announced.Received_Data_Size), announced.Received_Data_Size, 0};
    if (fetched.bytes.ok()) {
        fetched.got = fetch_reply(board, fetched.size, fetched.bytes.data());
        if (!guard_intact(fetched.bytes.data(), fetched.size)) {
            restore_guard(fetched.bytes.data(), fetched.size);
            trace_piece(kOverrunLine);
            fetched.got = 0;
        }
    }
    // A driver that kept the status pointer may have rewritten the block during the fetch;
    // the reply is judged by what the send announced.
    status = announced;
    return fetched;
}

int32_t status_result(const MeasBoardStatus& status) noexcept {
    return status.Status_General != 0 ? kExchangeFailed : static_cast<int32_t>(status.Status_Comm);
}

ScopedBuffer staged_payload(size_t count) noexcept {
    if (count == 0) {
        return ScopedBuffer();
    }
    ScopedBuffer payload(AllocSite::payload, count * sizeof(int32_t));
    if (payload.ok()) {
        std::memcpy(payload.data(), g_context.RG_lHeader, count * sizeof(int32_t));
    }
    return payload;
}

void trace_send_line(const char* prefix, const MeasBoardStatus& status, uint8_t sent) noexcept {
    char line[500];
    trace_format(line, sizeof line, "%sStatus_Comm : %d l_SendResult: %d\nReceived_Data_Size : %d\n", prefix,
                 static_cast<int>(status.Status_Comm), static_cast<int>(sent),
                 static_cast<int32_t>(status.Received_Data_Size));
}

void trace_fetch_line(const char* prefix, const MeasBoardStatus& status, uint8_t got) noexcept {
    char line[500];
    trace_format(line, sizeof line, "%sStatus_Comm : %d l_GetResult: %d\n", prefix,
                 static_cast<int>(status.Status_Comm), static_cast<int>(got));
}

void pause_after_empty_read(const char* pause_line) noexcept {
    platform::sleep_ms(10);
    trace_piece(pause_line);
}

size_t stage_words(Words words) noexcept {
    const size_t count = std::min(words.size(), static_cast<size_t>(kStagingWords));
    std::copy_n(words.begin(), count, g_context.RG_lHeader);
    return count;
}

int32_t WriteCommand(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms, Words words) noexcept {
    char line[100];
    if (trace_on()) {
        trace_piece("Kalvesta : WriteCommand : ");
        trace_format(line, 50, "%02X \n", code);
    }
    const size_t count = stage_words(words);
    const auto size = static_cast<uint32_t>(count * sizeof(int32_t));
    const MeasBoardCmd command = make_command(cls, code, timeout_ms, size);
    ScopedBuffer payload = staged_payload(count);
    if (count != 0 && !payload.ok()) {
        return kExchangeFailed;
    }
    MeasBoardStatus status;
    const uint8_t sent = send_command(board, command, status, payload.data());
    release(payload.take());
    const int32_t value = status_result(status);
    trace_format(line, sizeof line, "Status_Comm : %d l_SendResult = %d\n", value, static_cast<int>(sent));
    return sent != 0 ? value : kExchangeFailed;
}

int32_t ReadResults(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms, uint32_t result_words,
                    Words words) noexcept {
    const size_t count = stage_words(words);
    const auto size = static_cast<uint32_t>(count * sizeof(int32_t));
    const MeasBoardCmd command = make_command(kClassMeasure, code, timeout_ms, size);
    ScopedBuffer payload = staged_payload(count);
    if (count != 0 && !payload.ok()) {
        return kExchangeFailed;
    }
    trace_piece("Kalvesta : ReadResults\n");
    MeasBoardStatus status;
    const uint8_t sent = send_command(board, command, status, payload.data());
    release(payload.take());

    trace_send_line("ReadResults SendMeasBoardCmd \n          ", status, sent);
    if (sent != 1 || status.Status_Comm != 0) {
        pause_after_empty_read(kScopePauseLine);
        // A send the driver did not take is a failed exchange, whatever the status says.
        return sent != 1 ? kExchangeFailed : status_result(status);
    }

    const FetchedReply reply = fetch_announced(board, status);
    if (!reply.bytes.ok()) {
        return kExchangeFailed;
    }
    trace_fetch_line("ReadResults GetMeasBoardResult \n         ", status, reply.got);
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

} // namespace kalvesta
