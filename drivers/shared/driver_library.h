// Loading a board driver library by path and finding its seven functions. The library stays
// loaded for the rest of the process.
#pragma once

#include <filesystem>
#include <string>

#include "driver_calls.h"

namespace kalvesta::drivers {

struct LoadedDriver {
    DriverCalls calls;
    std::string failure; // empty when the library loaded and has all seven functions
};

// Loads the library at path; on failure says why: the system's reason, or the first of the
// seven names the library lacks.
[[nodiscard]] LoadedDriver load_driver_library(const std::filesystem::path& path);

// The system's part (one file per system): a symbol of a loaded library, or null.
[[nodiscard]] void* find_symbol(void* library, const char* name);
// Fills calls from the loaded library; returns what is missing, or an empty text.
[[nodiscard]] std::string resolve_driver_calls(void* library, DriverCalls& calls);

} // namespace kalvesta::drivers
