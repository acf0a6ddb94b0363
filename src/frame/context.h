// The one process-wide context every export shares, whatever the board handle.
// Constant-initialised to zero: loading the library runs no code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/alloc.h"

namespace kalvesta {

inline constexpr int kStagingWords = 10;
inline constexpr int kStageBytes = 4000;

struct LibraryContext {
    // The first eight bytes are all that makes an exchange other than plain (trace, a call
    // from inside the driver, a pause), so that a measurement export tests them as one word.
    uint8_t RG_bDebug;          // trace on
    uint8_t inside_driver_call; // inside a send or a fetch of the driver (driver_call.h)
    uint8_t never_set[2];       // zero, so that the word is zero exactly when all are clear
    uint32_t RG_lDelay;         // pause before every driver send and fetch, ms
    uint8_t RG_bBoardFound;     // drivers enumerated, no failed start, reset or close since
    uint8_t RG_bUSBCard;        // last started card was "USB" or "USB_JOV"
    uint8_t RG_bUSBJovCard;     // last started card was "USB_JOV"
    // Outgoing parameter words and reply headers. The driver is handed the words themselves
    // as the payload, so they start as every buffer handed to it does and are followed by a
    // guard: a driver that writes past what it was sent lands there, not in the sample stage.
    alignas(kBlockAlignment) int32_t RG_lHeader[kStagingWords];
    uint8_t staging_guard[kGuardBytes]; // never read
    uint8_t RG_tSamples[kStageBytes];   // sample data of the latest accepted reply
    uint8_t* RG_pUartReply;             // serial reply buffer last handed to the host
};

extern LibraryContext g_context;

// No trace, no call from inside the driver, no pause: one load and one test.
[[nodiscard]] inline bool exchange_is_plain() noexcept {
    static_assert(offsetof(LibraryContext, RG_lDelay) == 4 && sizeof(LibraryContext::RG_lDelay) == 4);
    uint64_t flags;
    std::memcpy(&flags, &g_context, sizeof flags);
    return flags == 0;
}

} // namespace kalvesta
