// The information query the three firmware-information exports share.
#pragma once

#include <cstdint>

namespace kalvesta {

inline constexpr uint8_t kInfoBootCode = 252;
inline constexpr uint8_t kInfoAppliCode = 250;
inline constexpr uint8_t kInfoAppliEncoursCode = 255;

// Asks the board for one information text and writes it into text: the reply's first n - 1
// bytes with every NUL made '/', then a NUL at index n - 1 (an empty reply gives an empty
// text). 0 when the exchange worked and the board answered with status 1; 253 for a null
// text, before any exchange; 254 otherwise. Writes no trace.
[[nodiscard]] int32_t ReadBoardInfo(uint32_t board, char* text, uint8_t code) noexcept;

} // namespace kalvesta
