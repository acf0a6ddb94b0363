// What the system commands (class 0) share: one send of a block they build themselves, and
// the fetch of exactly the bytes that send announced.
#pragma once

#include <cstdint>

#include "frame/alloc.h"
#include "transport/blocks.h"

namespace kalvesta {

// Sends a class 0 command with size payload bytes (payload may be null when size is 0).
// Returns l_SendResult; status is written whatever the driver answers.
[[nodiscard]] uint8_t send_system(uint32_t board, uint8_t code, uint32_t timeout_ms, const void* payload, uint32_t size,
                                  MeasBoardStatus& status) noexcept;

struct FetchedReply {
    ScopedBuffer bytes; // Received_Data_Size bytes; not ok() when no buffer could be had
    uint8_t got = 0;    // l_GetResult; 0 when nothing was fetched
};

// Fetches the Received_Data_Size bytes of status into a buffer of that size taken from site.
// Without a buffer there is no fetch.
[[nodiscard]] FetchedReply fetch_announced(uint32_t board, const MeasBoardStatus& status, AllocSite site) noexcept;

} // namespace kalvesta
