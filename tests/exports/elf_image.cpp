// The ELF64 structures of a shared object that matter to a host: the defined dynamic
// symbols and the dynamic section's dependencies and search paths.
#include "byte_reader.h"
#include "exports/binary_image.h"

namespace kalvesta::testing {
namespace {

struct SectionHeader {
    uint32_t type;
    uint64_t offset;
    uint64_t size;
    uint32_t link;
};

SectionHeader section(const ByteReader& file, uint32_t index) {
    const auto table = file.read<uint64_t>(0x28);
    const uint64_t at = table + uint64_t{file.read<uint16_t>(0x3a)} * index;
    return {file.read<uint32_t>(at + 4), file.read<uint64_t>(at + 0x18), file.read<uint64_t>(at + 0x20),
            file.read<uint32_t>(at + 0x28)};
}

} // namespace

void read_elf_image(const ByteReader& file, LibraryImage& image) {
    if (file.read<uint8_t>(4) != 2 || file.read<uint8_t>(5) != 1 || file.read<uint16_t>(16) != 3 ||
        file.read<uint16_t>(18) != 62) {
        throw std::runtime_error("not a little-endian x86-64 ELF shared object");
    }
    image.format = LibraryImage::Format::elf64_x86_64;
    constexpr uint32_t kDynamic = 6;
    constexpr uint32_t kDynsym = 11;
    const uint16_t sections = file.read<uint16_t>(0x3c);
    for (uint32_t i = 0; i < sections; ++i) {
        const SectionHeader s = section(file, i);
        if (s.type == kDynsym) {
            const uint64_t strings = section(file, s.link).offset;
            for (uint64_t sym = s.offset; sym + 24 <= s.offset + s.size; sym += 24) {
                const auto binding = file.read<uint8_t>(sym + 4) >> 4;
                const auto visibility = file.read<uint8_t>(sym + 5) & 3;
                const auto defined_in = file.read<uint16_t>(sym + 6);
                const bool global = binding == 1 || binding == 2 || binding == 10;
                if (global && defined_in != 0 && (visibility == 0 || visibility == 3)) {
                    image.exports.push_back(
                        {file.c_string(strings + file.read<uint32_t>(sym)), 0, file.read<uint64_t>(sym + 8)});
                }
            }
        } else if (s.type == kDynamic) {
            const uint64_t strings = section(file, s.link).offset;
            for (uint64_t entry = s.offset; entry + 16 <= s.offset + s.size; entry += 16) {
                const auto tag = file.read<int64_t>(entry);
                constexpr int64_t kNeeded = 1;
                constexpr int64_t kRpath = 15;
                constexpr int64_t kRunpath = 29;
                if (tag == kNeeded) {
                    image.needed.push_back(file.c_string(strings + file.read<uint64_t>(entry + 8)));
                } else if (tag == kRpath || tag == kRunpath) {
                    image.has_run_path = true;
                }
            }
        }
    }
}

} // namespace kalvesta::testing
