// The configuration file, read at every board-driver initialisation.
#pragma once

namespace kalvesta {

inline constexpr const char* kConfigFile = ".\\KALVESTA.INI";
inline constexpr const char* kConfigSection = "CONFIG";

// Sets the trace flag and the pause from the file; a missing file or key gives the defaults.
void read_configuration() noexcept;

} // namespace kalvesta
