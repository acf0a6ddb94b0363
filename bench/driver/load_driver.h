// The benchmark programs' loading of a driver library: a benchmark without its driver has
// nothing to measure, so a failure ends the program with the loader's message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "driver_library.h"

namespace kalvesta::bench {

inline kalvesta::drivers::DriverCalls load_driver_or_exit(const std::filesystem::path& path) {
    kalvesta::drivers::LoadedDriver loaded = kalvesta::drivers::load_driver_library(path);
    if (!loaded.failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), loaded.failure.c_str());
        std::exit(1);
    }
    return loaded.calls;
}

} // namespace kalvesta::bench
