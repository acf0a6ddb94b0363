#include "maintenance/system_exchange.h"

#include "transport/exchange.h"

namespace kalvesta {

uint8_t send_system(uint32_t board, uint8_t code, uint32_t timeout_ms, const void* payload, uint32_t size,
                    MeasBoardStatus& status) noexcept {
    const MeasBoardCmd command = make_command(kClassSystem, code, timeout_ms, size);
    return send_command(board, command, status, payload);
}

FetchedReply fetch_announced(uint32_t board, const MeasBoardStatus& status, AllocSite site) noexcept {
    FetchedReply fetched{ScopedBuffer(site, status.Received_Data_Size), 0};
    if (fetched.bytes.ok()) {
        fetched.got = fetch_reply(board, status.Received_Data_Size, fetched.bytes.data());
    }
    return fetched;
}

} // namespace kalvesta
