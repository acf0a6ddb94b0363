// The configuration file, read at every board-driver initialisation.
#pragma once

#include <cstdint>

namespace kalvesta {

inline constexpr const char* kConfigFile = ".\\KALVESTA.INI";
inline constexpr const char* kConfigSection = "CONFIG";

// A pause of 2^31 ms or more (a negative number as written, read modulo 2^32) would freeze
// the host before every driver call, so it is taken as none.
inline constexpr uint32_t kLongestDelayMs = 0x7FFFFFFFU;

// The trace flag and the pause (pause_ms), with the entry word's flags that
// tell an export a call is not plain. Only the claim's holder (or a single-threaded test)
// calls it.
void set_configuration(bool trace, uint32_t delay_ms) noexcept;

// Sets the trace flag and the pause from the file; a missing file or key gives the defaults.
// Returns the pause as read, before an absurd one was taken as 0, for the trace.
uint32_t read_configuration() noexcept;

} // namespace kalvesta
