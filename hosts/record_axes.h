// What a record's header says about its samples' axes: the time between two samples and the
// unit of each channel's values, where the header words that the export copies hold them.
// The header words follow the board's convention (the virtual board documents it in
// drivers/sim/README.md): word 1 the sample period in microseconds; the unit in word 4 of a block
// record, and in word 6 (ISA) or word 5 (USB, USB_JOV) of a rolling record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "records.h"

namespace kalvesta_host {

struct SampleUnit {
    std::string_view symbol;   // "mV"
    std::string_view quantity; // "voltage"
};

inline constexpr SampleUnit millivolts{"mV", "voltage"};
inline constexpr SampleUnit microamperes{"\xC2\xB5"
                                         "A",
                                         "current"};
inline constexpr SampleUnit ohms{"\xCE\xA9", "resistance"};

struct SampleAxes {
    std::optional<std::uint32_t> period_us;           // when the header holds a nonzero period
    std::array<std::optional<SampleUnit>, 2> units{}; // per channel, when the header names one
};

// Where a rolling read stands in its acquisition (header words 0 and 2 or 3).
struct RollingPosition {
    std::int32_t read_number = 0;
    std::int32_t first_index = 0; // of this read's first sample since the start
};

// `header` is what the export copied: 2 to 6 words of a block record.
[[nodiscard]] SampleAxes block_axes(std::span<const std::int32_t> header);

// `header` holds the 9 or 10 words of a rolling record read on this card kind.
[[nodiscard]] SampleAxes rolling_axes(std::span<const std::int32_t> header, CardKind card);
[[nodiscard]] RollingPosition rolling_position(std::span<const std::int32_t> header, CardKind card);

// The samples per channel that a block record's header word 0 announces, when it holds
// fewer than `capacity`; else `capacity` (the rest of the data part is not samples).
[[nodiscard]] std::size_t block_samples(std::span<const std::int32_t> header, std::size_t capacity);

} // namespace kalvesta_host
