// The ELF structures of a shared object that matter to a host: the defined dynamic
// symbols and the dynamic section's dependencies and search paths. Both the x86-64 and the
// 32-bit i386 layouts are read, since the tests also run in a 32-bit tree.
#include "byte_reader.h"
#include "exports/binary_image.h"

namespace kalvesta::testing {
namespace {

// Where the two classes differ: field offsets and sizes of the headers and entries.
struct ElfLayout {
    // True for the x86-64 layout, where address-sized fields take 8 bytes instead of 4.
    bool wide;
    uint64_t section_table, section_entry_size, section_count;     // in the file header
    uint64_t section_offset, section_size, section_link;           // in a section header
    uint64_t symbol_size, symbol_value, symbol_info, symbol_shndx; // in a symbol
    uint64_t dynamic_size;                                         // one dynamic entry
};

// The initialisers follow the member order of ElfLayout, so a member added in the middle shifts
// the numbers after it.
constexpr ElfLayout kElf64{true, 0x28, 0x3a, 0x3c, 0x18, 0x20, 0x28, 24, 8, 4, 6, 16};
constexpr ElfLayout kElf32{false, 0x20, 0x2e, 0x30, 0x10, 0x14, 0x18, 16, 4, 12, 14, 8};

struct SectionHeader {
    uint32_t type;
    uint64_t offset;
    uint64_t size;
    uint32_t link;
};

// Reads through a layout, so the same code serves both classes. It keeps references: the reader
// and the layout must outlive it.
class ElfFile {
  public:
    ElfFile(const ByteReader& file, const ElfLayout& layout) : file_(file), l_(layout) {}

    [[nodiscard]] uint64_t address(uint64_t at) const {
        return l_.wide ? file_.read<uint64_t>(at) : file_.read<uint32_t>(at);
    }
    // Sign-extends a 4-byte word, so a dynamic tag is the same number in both classes.
    [[nodiscard]] int64_t signed_word(uint64_t at) const {
        return l_.wide ? file_.read<int64_t>(at) : file_.read<int32_t>(at);
    }
    [[nodiscard]] uint16_t section_count() const { return file_.read<uint16_t>(l_.section_count); }
    // The entry size comes from the file header: a table at 0x1000 with 64-byte entries puts
    // header 3 at 0x10C0. The type is at +4 in both classes.
    [[nodiscard]] SectionHeader section(uint32_t index) const {
        const uint64_t at = address(l_.section_table) + uint64_t{file_.read<uint16_t>(l_.section_entry_size)} * index;
        return {file_.read<uint32_t>(at + 4), address(at + l_.section_offset), address(at + l_.section_size),
                file_.read<uint32_t>(at + l_.section_link)};
    }

    // Adds the symbols another module can bind to, in table order; their names are in the string
    // table that the section's link field selects.
    void read_symbols(const SectionHeader& s, LibraryImage& image) const {
        const uint64_t strings = section(s.link).offset;
        // Testing the end of the entry leaves out a trailing partial symbol.
        for (uint64_t sym = s.offset; sym + l_.symbol_size <= s.offset + s.size; sym += l_.symbol_size) {
            // The high four bits are the binding, the low four the symbol type: 0x12 is binding 1
            // (global), type 2 (function).
            const auto binding = file_.read<uint8_t>(sym + l_.symbol_info) >> 4;
            const auto visibility = file_.read<uint8_t>(sym + l_.symbol_info + 1) & 3;
            const auto defined_in = file_.read<uint16_t>(sym + l_.symbol_shndx);
            const bool global = binding == 1 || binding == 2 || binding == 10;
            // Section index 0 means undefined, that is, an import. Visibility 0 is default and 3
            // protected; hidden and internal symbols can't be bound from outside.
            if (global && defined_in != 0 && (visibility == 0 || visibility == 3)) {
                image.exports.push_back(
                    {file_.c_string(strings + file_.read<uint32_t>(sym)), 0, address(sym + l_.symbol_value)});
            }
        }
    }

    void read_dynamic(const SectionHeader& s, LibraryImage& image) const {
        const uint64_t strings = section(s.link).offset;
        // A tag and its value have equal size, so the value starts at +8 or +4.
        const uint64_t value = l_.dynamic_size / 2;
        for (uint64_t entry = s.offset; entry + l_.dynamic_size <= s.offset + s.size; entry += l_.dynamic_size) {
            const int64_t tag = signed_word(entry);
            constexpr int64_t kNeeded = 1;
            constexpr int64_t kRpath = 15;
            constexpr int64_t kRunpath = 29;
            if (tag == kNeeded) {
                // For this tag the value is an offset into the linked string table, not an
                // address.
                image.needed.push_back(file_.c_string(strings + address(entry + value)));
            } else if (tag == kRpath || tag == kRunpath) {
                image.has_run_path = true;
            }
        }
    }

  private:
    const ByteReader& file_;
    const ElfLayout& l_;
};

} // namespace

// Walks the section headers, not the program headers, so a file with no section table yields no
// exports and no dependencies.
void read_elf_image(const ByteReader& file, LibraryImage& image) {
    const auto elf_class = file.read<uint8_t>(4);
    const auto machine = file.read<uint16_t>(18);
    constexpr uint16_t kX86_64 = 62;
    constexpr uint16_t kI386 = 3;
    const bool wide = elf_class == 2 && machine == kX86_64;
    const bool narrow = elf_class == 1 && machine == kI386;
    // Byte 5 is the byte order (1 is little-endian) and the word at 16 the file type (3 is a
    // shared object). Class and machine must agree, so a 32-bit class with machine 62 is refused.
    if (file.read<uint8_t>(5) != 1 || file.read<uint16_t>(16) != 3 || !(wide || narrow)) {
        throw std::runtime_error("not a little-endian x86-64 or i386 ELF shared object");
    }
    image.format = wide ? LibraryImage::Format::elf64_x86_64 : LibraryImage::Format::elf32_i386;
    const ElfFile elf(file, wide ? kElf64 : kElf32);
    constexpr uint32_t kDynamic = 6;
    constexpr uint32_t kDynsym = 11;
    for (uint32_t i = 0; i < elf.section_count(); ++i) {
        const SectionHeader s = elf.section(i);
        if (s.type == kDynsym) {
            elf.read_symbols(s, image);
        } else if (s.type == kDynamic) {
            elf.read_dynamic(s, image);
        }
    }
}

} // namespace kalvesta::testing
