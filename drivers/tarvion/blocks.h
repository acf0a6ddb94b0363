// Wire records shared with the board driver library. Little-endian and packed:
// the driver reads and writes them byte for byte, so their layout is checked here
// on every build (x86-64 and i686 alike).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kalvesta {

#pragma pack(push, 1)
struct MeasBoardCmd {
    uint8_t Class; // 1 measurement command, 0 system command
    uint8_t Code;
    uint8_t Marker;    // always kMarker
    uint8_t Reserved;  // never read by anyone; kept at 0
    uint32_t Timeout;  // milliseconds
    uint32_t DataSize; // payload bytes
};

struct MeasBoardStatus {
    uint16_t Status_General; // nonzero: the exchange failed
    uint16_t Status_Comm;    // the board's own status for the command
    uint32_t Received_Data_Size;
};
#pragma pack(pop)

static_assert(sizeof(MeasBoardCmd) == 12);
static_assert(offsetof(MeasBoardCmd, Class) == 0);
static_assert(offsetof(MeasBoardCmd, Code) == 1);
static_assert(offsetof(MeasBoardCmd, Marker) == 2);
static_assert(offsetof(MeasBoardCmd, Timeout) == 4);
static_assert(offsetof(MeasBoardCmd, DataSize) == 8);
static_assert(sizeof(MeasBoardStatus) == 8);
static_assert(offsetof(MeasBoardStatus, Status_General) == 0);
static_assert(offsetof(MeasBoardStatus, Status_Comm) == 2);
static_assert(offsetof(MeasBoardStatus, Received_Data_Size) == 4);

inline constexpr uint8_t kMarker = 0xAA;
inline constexpr uint8_t kClassSystem = 0;
inline constexpr uint8_t kClassMeasure = 1;

} // namespace kalvesta
