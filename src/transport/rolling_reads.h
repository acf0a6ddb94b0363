// Reads of a rolling acquisition: a header whose size depends on the card kind, with the
// element counts that say how many 16-bit samples follow, copied into a rolling record.
#pragma once

#include <cstdint>

namespace kalvesta {

[[nodiscard]] int32_t ReadRollVX(uint32_t board, void* record, uint32_t code) noexcept;
[[nodiscard]] int32_t ReadRollV1V2(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms) noexcept;

} // namespace kalvesta
