// One call as written on the command line or on a line of a run file:
//   NAME ARG... [--csv FILE] [--plot FILE.svg] [--sigrok FILE.sr] [--repeat N]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exports_table.h"
#include "invoke.h"

namespace kalvesta::cli {

struct CallLine {
    const ExportSpec* signature = nullptr;
    std::vector<TypedArg> args;
    std::vector<std::string> typed_text; // the arguments as written, to echo them
    std::string csv_path;
    std::string plot_path;
    std::string sigrok_path;
    std::uint32_t repeat = 1;
};

// Either the call or the one-line reason it is wrong usage.
struct ParsedCall {
    std::optional<CallLine> call;
    std::string error;
};

[[nodiscard]] ParsedCall parse_call(const std::vector<std::string>& words);

// A whole number as the tool accepts it: decimal or 0x hexadecimal, optionally negative,
// within [low, high].
[[nodiscard]] std::optional<std::int64_t> parse_integer(const std::string& text, std::int64_t low, std::int64_t high);

// How the user writes an argument of this kind, for messages and the export list.
// `name` is the parameter's name in kalvesta.h, when known.
[[nodiscard]] std::string placeholder(const ArgSpec& arg, std::string_view name = {});

// Whether the board takes only one byte of this parameter (named as in kalvesta.h): a larger
// value is refused as wrong usage.
[[nodiscard]] bool takes_one_byte(std::string_view export_name, std::string_view parameter);

// NAME followed by the placeholders of the arguments the user types.
[[nodiscard]] std::string usage_of(const ExportSpec& signature);

// Splits a run-file line into words; a '#' starts a comment.
[[nodiscard]] std::vector<std::string> split_line(const std::string& line);

// Every call of a run file, or the one-line reasons it cannot be run: one per bad line
// ("FILE:LINE: ..."), so that a file is mended in one go.
struct RunFile {
    std::vector<CallLine> calls;
    std::vector<std::string> errors;
};

// The calls in the text of a run file named path (for messages). A UTF-8 byte order mark
// at its start is skipped.
[[nodiscard]] RunFile parse_run_text(const std::string& text, const std::string& path);
// Reads the file whole first: a file that cannot be read (a directory, a read error) is an
// error, never an empty run.
[[nodiscard]] RunFile read_run_file(const std::string& path);

} // namespace kalvesta::cli
