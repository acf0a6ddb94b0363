// The virtual board's EEPROM lives in a file, so that what a host writes survives a
// restart of the board and of the host. Several processes may share the file: a write
// changes only its own bytes, in place, under a lock, so that no process loses another's
// write and no reader sees a file half written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalvesta::sim {

// KALVESTA_SIM_EEPROM, or kalvesta-sim-eeprom.bin in the current directory.
std::string eeprom_file_name();

// The image in the file, padded with erased bytes (0xFF) to size; all erased when the
// file does not exist yet.
std::vector<uint8_t> load_eeprom(const std::string& file_name, size_t size);

// Writes bytes at address into the file itself (created when missing, a symlink followed,
// its permissions kept), then gives the whole image as the file now holds it, the other
// processes' writes included. False, and the image untouched, when the file cannot be
// written.
bool store_eeprom(const std::string& file_name, size_t address, const std::vector<uint8_t>& bytes,
                  std::vector<uint8_t>& image);

} // namespace kalvesta::sim
