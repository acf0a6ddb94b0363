// What kalvesta-cli prints and writes: the export list, a call's result and what it filled,
// and the samples of a record as CSV and as an SVG picture.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "call_line.h"
#include "collected.h"
#include "exports_table.h"
#include "invoke.h"
#include "board_description.h"
#include "plot.h"

namespace kalvesta::cli {

void print_export_list(std::ostream& out);

// "KALVESTA_OK: success", "board status 3, passed through", ...
[[nodiscard]] std::string result_meaning(const ExportSpec& signature, std::int32_t code);

// The call as typed, then its result code with its meaning.
void print_result_line(std::ostream& out, const CallLine& call, std::int32_t code);
// What the board description says of what the call filled: the meaning of its result and
// header words, and each channel cut to the samples its header announces (never more than
// were delivered). Without a description the words stay raw and every delivered sample
// stays.
void describe_outcome(Outcome& outcome, const ExportSpec& signature, const kalvesta::hosts::BoardDescription* description,
                      kalvesta::hosts::CardKind card);

// The result words, record header and samples, text, bytes or serial reply of a call.
void print_filled(std::ostream& out, const Outcome& outcome);
// One read of a repeated call: a record's header words and sample counts on one line (the
// samples are summarised once, over every read).
void print_read_brief(std::ostream& out, const Outcome& outcome);

void print_collected(std::ostream& out, const Collected& collected, std::uint32_t reads);

// False when the file cannot be written.
[[nodiscard]] bool write_svg(const std::string& path, const std::string& title, const Collected& collected,
                             const PlotAxes& axes);

// Exit status 1 when standard output could not take everything written to it: with a message
// for a full disk or a write error, quietly for a pipe whose reader has gone (`| head`), as
// a program killed by SIGPIPE would end. Else the status given.
// Call first, before anything is written: checked_output_status then knows why a write failed.
void watch_standard_output();
[[nodiscard]] int checked_output_status(int status);

} // namespace kalvesta::cli
