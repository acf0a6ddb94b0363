// What kalvesta-cli prints and writes: the export list, a call's result and what it filled,
// and the samples of a record as CSV and as an SVG picture.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "call_line.h"
#include "exports_table.h"
#include "invoke.h"
#include "record_axes.h"

namespace kalvesta_cli {

void print_export_list(std::ostream& out);

// "KALVESTA_OK: success", "board status 3, passed through", ...
[[nodiscard]] std::string result_meaning(const ExportSpec& signature, std::int32_t code);

// The call as typed, then its result code with its meaning.
void print_result_line(std::ostream& out, const CallLine& call, std::int32_t code);
// The result words, record header and samples, text, bytes or serial reply of a call.
void print_filled(std::ostream& out, const Outcome& outcome);
// One read of a repeated call: a record's header words and sample counts on one line (the
// samples are summarised once, over every read).
void print_read_brief(std::ostream& out, const Outcome& outcome);

// The samples of every read of a repeated call, channel by channel.
struct Collected {
    std::vector<std::vector<std::int16_t>> channels;
    void add(const Outcome& outcome);
};

void print_collected(std::ostream& out, const Collected& collected, std::uint32_t reads);

// Both return false when the file cannot be written.
[[nodiscard]] bool write_csv(const std::string& path, const Collected& collected);
// The axes as the record's header gives them (record_axes_of in plot.h).
[[nodiscard]] bool write_svg(const std::string& path, const std::string& title, const Collected& collected,
                             const kalvesta_host::SampleAxes& axes);

} // namespace kalvesta_cli
