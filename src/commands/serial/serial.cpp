// Serial pass-through: the board's UART, opened, written, read and closed through system
// commands. The library keeps no port state; the one thing it holds is the reply buffer
// the last receive handed to the host.
#include <cstddef>

#include "commands/system/system_exchange.h"
#include "commands/table_commands.h"
#include "frame/context.h"
#include "frame/dispatch.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/exchange.h"
#include "transport/write_command.h"

namespace kalvesta {
namespace {

// The four serial commands share one timeout.
constexpr uint32_t kUartTimeoutMs = table::OPEN_UART_COM.timeout_ms;
static_assert(table::SEND_UART_COM.timeout_ms == kUartTimeoutMs &&
              table::RECEIVE_UART_COM.timeout_ms == kUartTimeoutMs &&
              table::CLOSE_UART_COM.timeout_ms == kUartTimeoutMs);
constexpr uint8_t kOpenUartCode = table::OPEN_UART_COM.code;
constexpr uint8_t kSendUartCode = table::SEND_UART_COM.code;
constexpr uint8_t kReceiveUartCode = table::RECEIVE_UART_COM.code;
constexpr uint8_t kCloseUartCode = table::CLOSE_UART_COM.code;

// The host's copy of the pointer dies with this.
void release_uart_reply() noexcept {
    release_from(AllocSite::uart_reply, g_context.last_uart_reply);
    g_context.last_uart_reply = nullptr;
}

// Open and send are judged and traced as write_command judges and traces its send, without
// its opening lines and without staging. A null payload sends nothing and counts as a
// refused send over an all-zero status.
int32_t send_uart(uint32_t board, uint8_t code, const uint8_t* payload, uint32_t size) noexcept {
    MeasBoardStatus status{};
    const uint8_t sent = payload != nullptr ? send_system(board, code, kUartTimeoutMs, payload, size, status) : 0;
    const int32_t value = status_result(status);
    if (trace_on()) {
        char line[100];
        trace_format(line, sizeof line, "Status_Comm : %d l_SendResult = %d\n", value, static_cast<int>(sent));
    }
    return sent != 0 ? value : kExchangeFailed;
}

// The receive, as run_export enters it. The reply's block is handed to the host, so it is
// taken as allocate takes it (the serial slot when free and large enough) and kept.
struct ReceiveUart {
    static constexpr bool kLeavesFlags = true;
    template <Path path>
    [[gnu::always_inline]] static int32_t run(uint32_t board, uint8_t** reply, uint32_t* size) noexcept {
        if constexpr (path == Path::checked) {
            trace_banner(BannerStyle::long_form, "RECEIVE_UART_COM");
        }
        // Whatever follows, the previous reply is gone: one buffer at most is ever held.
        release_uart_reply();
        if (reply == nullptr) {
            return kNullOrCount;
        }
        *reply = nullptr;
        if (size == nullptr) {
            return kNullOrCount;
        }

        MeasBoardStatus status;
        const uint8_t sent = send_system<path>(board, kReceiveUartCode, kUartTimeoutMs, nullptr, 0, status);
        char line[100];
        if constexpr (path == Path::checked) {
            trace_format(
                line, sizeof line,
                "SendMeasBoardCmd \nStatus_Comm : %d Status_General : %d\n l_SendResult: %d\nReceived_Data_Size : %d\n",
                static_cast<int>(status.Status_Comm), static_cast<int>(status.Status_General), static_cast<int>(sent),
                static_cast<int32_t>(status.Received_Data_Size));
        }
        if (sent != 1 || status.Status_General != 0 || !fits_host_reply_buffer(status)) {
            return kExchangeFailed;
        }

        // Judged by what the send announced, whatever the driver writes into the status block
        // during the fetch.
        const MeasBoardStatus announced = status;
        const uint32_t reply_size = announced.Received_Data_Size;
        auto* const block = static_cast<uint8_t*>(allocate(AllocSite::uart_reply, reply_size));
        if (block == nullptr) {
            return kExchangeFailed;
        }
        const uint8_t got = fetch_guarded<path>(board, reply_size, block);
        if constexpr (path == Path::checked) {
            trace_format(line, sizeof line, "GetMeasBoardResult\n         Status_Comm : %d l_GetResult: %d\n",
                         static_cast<int>(announced.Status_Comm), static_cast<int>(got));
        }
        *size = reply_size;
        if (got != 1) {
            release_from(AllocSite::uart_reply, block);
            return kExchangeFailed;
        }
        g_context.last_uart_reply = block;
        *reply = block;
        return announced.Status_Comm;
    }
};

} // namespace
} // namespace kalvesta

using namespace kalvesta;

namespace {

int32_t open_uart(uint32_t board, int32_t setting) noexcept {
    trace_banner(BannerStyle::long_form, "OPEN_UART_COM");
    const auto word = static_cast<uint32_t>(setting);
    alignas(kBlockAlignment)
        const uint8_t payload[] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                   static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    return send_uart(board, kOpenUartCode, payload, sizeof payload);
}

int32_t send_uart_bytes(uint32_t board, const uint8_t* bytes, uint32_t count) noexcept {
    trace_banner(BannerStyle::long_form, "SEND_UART_COM");
    return send_uart(board, kSendUartCode, bytes, count);
}

int32_t close_uart(uint32_t board) noexcept {
    trace_banner(BannerStyle::long_form, "CLOSE_UART_COM");
    release_uart_reply();
    return write_command<Path::checked>(board, kClassSystem, kCloseUartCode, kUartTimeoutMs, 0);
}

} // namespace

KV_EXPORT int32_t KALVESTA_CALL _OPEN_UART_COM(uint32_t board, int32_t setting) {
    return run_export_fn<&open_uart>(board, setting);
}
KV_EXPORT int32_t KALVESTA_CALL _SEND_UART_COM(uint32_t board, const uint8_t* bytes, uint32_t count) {
    return run_export_fn<&send_uart_bytes>(board, bytes, count);
}
KV_EXPORT int32_t KALVESTA_CALL _RECEIVE_UART_COM(uint32_t board, uint8_t** reply, uint32_t* size) {
    return run_export<ReceiveUart>(board, reply, size);
}
KV_EXPORT int32_t KALVESTA_CALL _CLOSE_UART_COM(uint32_t board) { return run_export_fn<&close_uart>(board); }
