/*
 * Loads a whole library file into memory, picks the PE or ELF parser by its first bytes, and turns
 * a std::exception thrown by a parser into the error text, so a half-filled image is dropped.
 */
#include "exports/binary_image.h"

#include <fstream>
#include <iterator>

#include "byte_reader.h"

namespace kalvesta::testing {

void read_pe_image(const ByteReader& file, LibraryImage& image);
void read_elf_image(const ByteReader& file, LibraryImage& image);

ImageOrError read_library_image(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {std::nullopt, "cannot open " + path};
    }
    const ByteReader file(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    LibraryImage image;
    try {
        // The size test comes first because a read past the end throws, which would call a tiny
        // file malformed; the bytes 7F 'E' 'L' 'F' read little-endian give 0x464c457f.
        if (file.size() > 4 && file.read<uint32_t>(0) == 0x464c457f) {
            read_elf_image(file, image);
        } else if (file.size() > 2 && file.read<uint16_t>(0) == 0x5a4d) {
            read_pe_image(file, image);
        } else {
            return {std::nullopt, path + " is neither a PE nor an ELF file"};
        }
    } catch (const std::exception& e) {
        return {std::nullopt, path + " is malformed: " + e.what()};
    }
    return {image, {}};
}

} // namespace kalvesta::testing
