// The SVG picture of a record's samples: time on the x axis and the unit on the value axis
// where the record's header gives them (sample index and raw values where it does not), the
// legend inside the picture, a single sample drawn as a point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collected.h"
#include "exports_table.h"
#include "record_axes.h"

namespace kalvesta_cli {

// What the header words of this export's record say about its axes.
[[nodiscard]] kalvesta_host::SampleAxes record_axes_of(const ExportSpec& signature,
                                                       const std::vector<std::int32_t>& header);

// The samples the collection kept for the plot, each index_step samples from the next; the
// legend counts every sample read.
[[nodiscard]] std::string svg_plot(const std::string& title, const Collected& collected,
                                   const kalvesta_host::SampleAxes& axes);

} // namespace kalvesta_cli
