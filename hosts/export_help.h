// What `kalvesta-cli help NAME` tells of an export: its parameter names, as kalvesta.h
// declares them, with what the header says they mean, and what the export table says it
// fills. The rows are made in the build
// from src/exports.tsv and the header.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exports_table.h"

namespace kalvesta::cli {

struct ExportHelp {
    std::string_view name;
    std::span<const std::string_view> parameters; // one per argument of the ExportSpec
    std::string_view fills;                       // empty when the export fills nothing
    std::span<const std::string_view> meanings;   // per parameter, what kalvesta.h says of it (or empty)
    std::string_view note;                        // the header's comment on the export (or empty)
};

[[nodiscard]] std::span<const ExportHelp> export_help();
[[nodiscard]] const ExportHelp* help_of(std::string_view name);

// The export named, with or without its leading underscore (the bindings drop it), in any
// case: voltmetre_start is _VOLTMETRE_START.
[[nodiscard]] const ExportSpec* find_export_by_any_name(std::string_view name);

// The closest names to an unknown one, best first: at most `most` of them, none when
// nothing is near.
[[nodiscard]] std::vector<std::string_view> nearest_exports(std::string_view name, std::size_t most = 3);

// "unknown export 'X' (did you mean _A or _B? kalvesta-cli list shows them all)"
[[nodiscard]] std::string unknown_export_message(std::string_view name);

// Several lines: the usage, each parameter with what the tool does with it, what is filled.
[[nodiscard]] std::string help_text(const ExportSpec& signature);

} // namespace kalvesta::cli
