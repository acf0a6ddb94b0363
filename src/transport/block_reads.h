// Reads whose reply is a block: nine header words, then sample data, staged in the
// context and copied into the caller's block record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/context.h"

#include "transport/exchange.h"

namespace kalvesta {

inline constexpr uint32_t kBlockHeaderBytes = 36;
inline constexpr uint32_t kRecordSamplesOffset = 40;

[[nodiscard]] int32_t ReadResultsScope(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                       uint32_t header_words) noexcept;
[[nodiscard]] int32_t ReadMeasureDiesel(uint32_t board, void* record) noexcept;

// The two block reads with parameter words, sending the first count staging words.
[[nodiscard]] int32_t read_buffer_staged(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                         uint32_t header_words, size_t count) noexcept;
[[nodiscard]] int32_t read_data_staged(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                                       uint32_t header_words, size_t count) noexcept;

// The same with the words given, staged where the caller is compiled.
[[nodiscard, gnu::always_inline]] inline int32_t ReadResultsBuffer(uint32_t board, void* record, uint32_t code,
                                                                   uint32_t timeout_ms, uint32_t header_words,
                                                                   Words words) noexcept {
    return read_buffer_staged(board, record, code, timeout_ms, header_words, stage_words(words));
}
[[nodiscard, gnu::always_inline]] inline int32_t ReadResultsData(uint32_t board, void* record, uint32_t code,
                                                                 uint32_t timeout_ms, uint32_t header_words,
                                                                 Words words) noexcept {
    return read_data_staged(board, record, code, timeout_ms, header_words, stage_words(words));
}

// Copies a reply's data part (from reply byte data_offset on) to the start of the sample
// stage. What does not fit in the stage is dropped.
[[gnu::always_inline]] inline void stage_samples(const uint8_t* reply, uint32_t reply_size,
                                                 uint32_t data_offset) noexcept {
    const uint32_t data_size = reply_size - data_offset;
    std::memcpy(g_context.RG_tSamples, reply + data_offset, std::min<uint32_t>(data_size, kStageBytes));
}

} // namespace kalvesta
