// One path is measured three ways: the hand-written baseline, and the library with its trace
// off and on. Both the wall-clock and the instruction-count runs go through here.
#pragma once

#include <array>
#include <string>

#include "paths.h"

namespace kalvesta::bench {

enum class Variant { baseline, trace_off, trace_on };

inline constexpr std::array kVariants{Variant::baseline, Variant::trace_off, Variant::trace_on};

[[nodiscard]] const char* variant_name(Variant variant);
[[nodiscard]] std::string run_name(const PathCase& path, Variant variant);

// Sets the trace and the driver's answer for this variant and returns the call to measure.
PathCall enter(const PathCase& path, Variant variant);

// Every library path leaves the caller's memory and result as its baseline does; prints
// each disagreement and returns false when there is one.
[[nodiscard]] bool library_matches_baselines();

} // namespace kalvesta::bench
