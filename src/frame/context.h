// The one process-wide context every export shares, whatever the board handle.
// Constant-initialised to zero: loading the library runs no code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/alloc.h"

namespace kalvesta {

inline constexpr int kStagingWords = 10;
inline constexpr int kStageBytes = 4000;

// The bits of the entry word. The trace flag and "a pause is configured" are all that makes a
// call other than plain, so that an export tests them with the same atomic operation that
// claims the library for it (frame/claim.h).
inline constexpr uint32_t kEntryTrace = 1U << 0;   // RG_bDebug: trace on
inline constexpr uint32_t kEntryPaced = 1U << 1;   // RG_lDelay is not zero
inline constexpr uint32_t kEntryClaimed = 1U << 8; // a call is running in the library

struct LibraryContext {
    // Read and written only as an atomic word, through frame/claim.h and frame/trace.h: other
    // threads test it while a call runs.
    uint32_t entry;
    uint32_t RG_lDelay;     // pause before every driver send and fetch, ms
    uint8_t RG_bBoardFound; // drivers enumerated, no failed start, reset or close since
    uint8_t RG_bUSBCard;    // last started card was "USB" or "USB_JOV"
    uint8_t RG_bUSBJovCard; // last started card was "USB_JOV"
    // The thread whose rolling read shows its message box (0: none), read as an atomic word.
    uintptr_t box_thread;
    // Outgoing parameter words and reply headers. The driver is handed the words themselves
    // as the payload, so they start as every buffer handed to it does and are followed by a
    // guard: a driver that writes past what it was sent lands there, not in the sample stage.
    alignas(kBlockAlignment) int32_t RG_lHeader[kStagingWords];
    uint8_t staging_guard[kGuardBytes]; // never read
    uint8_t RG_tSamples[kStageBytes];   // sample data of the latest accepted reply
    uint8_t* RG_pUartReply;             // serial reply buffer last handed to the host
};

extern LibraryContext g_context;

} // namespace kalvesta
