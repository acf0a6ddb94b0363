// Reads whose reply is a block: nine header words, then sample data, staged in the
// context and copied into the caller's block record.
#pragma once

#include <cstdint>

#include "transport/exchange.h"

namespace kalvesta {

inline constexpr uint32_t kBlockHeaderBytes = 36;
inline constexpr uint32_t kRecordSamplesOffset = 40;

[[nodiscard]] int32_t ReadResultsScope(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                       uint32_t header_words) noexcept;
[[nodiscard]] int32_t ReadResultsBuffer(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                        uint32_t header_words, Words words) noexcept;
[[nodiscard]] int32_t ReadResultsData(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                      uint32_t header_words, Words words) noexcept;
[[nodiscard]] int32_t ReadMeasureDiesel(uint32_t board, void* record) noexcept;

// Copies a reply's data part (from reply byte data_offset on) to the start of the sample
// stage. What does not fit in the stage is dropped.
void stage_samples(const uint8_t* reply, uint32_t reply_size, uint32_t data_offset) noexcept;

} // namespace kalvesta
