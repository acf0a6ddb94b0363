// The SVG picture of a record's samples: time on the x axis and the unit on the value axis
// where the board description gives them (sample index and raw values where it does not),
// each read of a repeated call its own trace, the legend inside the picture, a single sample
// drawn as a point.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board_description.h"
#include "collected.h"
#include "exports_table.h"

namespace kalvesta::cli {

struct PlotAxes {
    std::optional<double> period_s;
    std::array<std::optional<kalvesta::hosts::Unit>, 2> units{};
};

// The record family of an export's record argument (a block, data or rolling record).
[[nodiscard]] std::optional<kalvesta::hosts::RecordFamily> record_family_of(const ExportSpec& signature);

[[nodiscard]] PlotAxes plot_axes_of(const kalvesta::hosts::RecordMeaning& meaning);

// Reads whose first samples' times are all known stand where they were taken on one time
// axis; otherwise every read starts at 0, overlaid, and the legend says so.
[[nodiscard]] std::string svg_plot(const std::string& title, const Collected& collected, const PlotAxes& axes);

} // namespace kalvesta::cli
