// The information query the three firmware-information exports share.
#pragma once

#include <cstdint>

#include "commands/table_commands.h"

namespace kalvesta {

inline constexpr uint8_t kInfoBootCode = table::INFO_BOOT.code;
inline constexpr uint8_t kInfoAppliCode = table::INFO_APPLI.code;
inline constexpr uint8_t kInfoAppliEncoursCode = table::INFO_APPLI_ENCOURS.code;

// Asks the board for one information text and writes it into text: the reply's first n - 1
// bytes with every NUL made '/', then a NUL at index n - 1 (an empty reply gives an empty
// text). 0 when the exchange worked and the board answered with status 1; 253 for a null
// text, before any exchange; 254 otherwise. Writes no trace.
[[nodiscard]] int32_t ReadBoardInfo(uint32_t board, char* text, uint8_t code) noexcept;

} // namespace kalvesta
