// The one process-wide context every export shares, whatever the board handle.
// Constant-initialised to zero: loading the library runs no code.
#pragma once

#include <cstdint>

namespace kalvesta {

inline constexpr int kStagingWords = 10;
inline constexpr int kStageBytes = 4000;

struct LibraryContext {
    uint8_t RG_bDebug;                 // trace on
    uint32_t RG_lDelay;                // pause before every driver send and fetch, ms
    uint8_t RG_bBoardFound;            // drivers enumerated, no failed start, reset or close since
    uint8_t RG_bUSBCard;               // last started card was "USB" or "USB_JOV"
    uint8_t RG_bUSBJovCard;            // last started card was "USB_JOV"
    int32_t RG_lHeader[kStagingWords]; // outgoing parameter words and reply headers
    uint8_t RG_tSamples[kStageBytes];  // sample data of the latest accepted reply
    uint8_t* RG_pUartReply;            // serial reply buffer last handed to the host
};

extern LibraryContext g_context;

} // namespace kalvesta
