// The one process-wide context every export shares, whatever the board handle.
// Constant-initialised to zero: loading the library runs no code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/alloc.h"
#include "transport/wire_limits.h"

namespace kalvesta {

// The bits of the entry word. The trace flag and "a pause is configured" are all that makes a
// call other than plain, so that an export tests them with the same atomic operation that
// claims the library for it (frame/claim.h).
inline constexpr uint32_t kEntryTrace = 1U << 0;   // the trace is on
inline constexpr uint32_t kEntryPaced = 1U << 1;   // pause_ms is not zero
inline constexpr uint32_t kEntryClaimed = 1U << 8; // a call is running in the library

struct LibraryContext {
    // Read and written only as an atomic word, through frame/claim.h and frame/trace.h: other
    // threads test it while a call runs.
    uint32_t entry;
    uint32_t pause_ms;    // pause before every driver send and fetch
    uint8_t board_found;  // drivers enumerated, no failed start, reset or close since
    uint8_t usb_card;     // last started card was "USB" or "USB_JOV"
    uint8_t usb_jov_card; // last started card was "USB_JOV"
    // The thread whose rolling read shows its message box (0: none), read as an atomic word.
    uintptr_t box_thread;
    // The staging words: a command's outgoing parameter words, then a block read's reply
    // header, which overwrites words 0 to 8 and leaves word 9 as the send left it. One store
    // for both, as hosts have always seen it. The driver is handed the words themselves as the
    // payload, so they start as every buffer handed to it does and are followed by a guard: a
    // driver that writes past what it was sent lands there, not in the sample stage.
    alignas(kBlockAlignment) int32_t staging_words[kMaxWords];
    uint8_t staging_guard[kGuardBytes]; // never read
    uint8_t sample_stage[kStageBytes];  // sample data of the latest accepted reply
    uint8_t* last_uart_reply;           // serial reply buffer last handed to the host
};

extern LibraryContext g_context;

} // namespace kalvesta
