#include "eeprom.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "environment.h"

namespace sim {

std::string eeprom_file_name() { return environment_or("KALVESTA_SIM_EEPROM", "kalvesta-sim-eeprom.bin"); }

std::vector<uint8_t> load_eeprom(const std::string& file_name, size_t size) {
    std::vector<uint8_t> image;
    std::ifstream file(file_name, std::ios::binary);
    if (file) {
        image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (image.size() != size) {
            std::fprintf(stderr, "kalvesta-sim: %s: %zu bytes, not %zu; the rest reads as erased\n", file_name.c_str(),
                         image.size(), size);
        }
    }
    image.resize(size, 0xFF);
    return image;
}

bool save_eeprom(const std::string& file_name, const std::vector<uint8_t>& image) {
    // Written beside the file and renamed over it, so a failed write leaves the old image.
    const std::string scratch = file_name + ".new";
    {
        std::ofstream file(scratch, std::ios::binary | std::ios::trunc);
        if (!file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()))) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(scratch, file_name, error); // replaces the old file, also on Windows
    return !error;
}

} // namespace sim
