// The virtual board's EEPROM lives in a file, so that what a host writes survives a
// restart of the board and of the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// KALVESTA_SIM_EEPROM, or kalvesta-sim-eeprom.bin in the current directory.
std::string eeprom_file_name();

// The image in the file, padded with erased bytes (0xFF) to size; all erased when the
// file does not exist yet.
std::vector<uint8_t> load_eeprom(const std::string& file_name, size_t size);

// Writes the whole image; false when the file cannot be written.
bool save_eeprom(const std::string& file_name, const std::vector<uint8_t>& image);

} // namespace sim
