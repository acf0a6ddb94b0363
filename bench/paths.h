// The transport paths measured: for each, the answer the driver gives, the export that takes
// the path in the library, and the baseline, the same driver calls and copies written by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tarvion/blocks.h"

namespace kalvesta::bench {

inline constexpr uint32_t kBoard = 1;

// What a host hands one call: room for the largest record, text or destination, and the
// two variables of a serial receive.
struct CallerMemory {
    alignas(8) uint8_t bytes[4096];
    uint8_t* uart_reply = nullptr;
    uint32_t uart_size = 0;
};

using PathCall = int32_t (*)(CallerMemory&);

struct PathCase {
    const char* path;        // the transport path, as the library names it
    const char* export_name; // the export that takes it
    kalvesta::MeasBoardStatus status;
    std::vector<uint8_t> reply;
    size_t compared_bytes; // caller bytes the library and the baseline must leave alike
    PathCall library;
    PathCall baseline;
};

[[nodiscard]] const std::vector<PathCase>& path_cases();

// Makes the driver answer every send and fetch as this case wants.
void prepare(const PathCase& path);

} // namespace kalvesta::bench
