// The services kalvesta-cli needs from the operating system, one file per system: finding
// an export of the loaded Kalvesta library by name, and telling a terminal.
#pragma once

#include <string>

#include "invoke.h"

namespace kalvesta_cli {

// The export's entry point in the Kalvesta library this program was linked with, or null
// when that library does not have it.
[[nodiscard]] AnyEntry find_entry(const std::string& name);

[[nodiscard]] bool stderr_is_terminal();
[[nodiscard]] bool stdout_is_terminal();

} // namespace kalvesta_cli
