// The PE32 (i386) and PE32+ (x86-64) structures of a DLL that matter to a host: export
// directory, import descriptors and the version resource.
#include "byte_reader.h"
#include "exports/binary_image.h"

namespace kalvesta::testing {
namespace {

// The order differs from the section header in the file, where the virtual size precedes the
// address; hence the reads at +12, +8, +16 and +20.
struct Section {
    uint32_t virtual_address;
    uint32_t virtual_size;
    uint32_t raw_size;
    uint32_t raw_offset;
};

// Checks the headers once on construction, then translates the RVAs that PE structures use into
// file offsets. The reader is held by reference and must outlive it.
class PeFile {
  public:
    explicit PeFile(const ByteReader& file) : file_(file) {
        // The DOS header holds the file offset of the PE signature at 0x3c. A 20-byte COFF header
        // follows the 4-byte signature, so the optional header is at +24.
        const auto pe = file.read<uint32_t>(0x3c);
        if (file.read<uint32_t>(pe) != 0x00004550) {
            throw std::runtime_error("no PE signature");
        }
        machine_ = file.read<uint16_t>(pe + 4);
        const auto sections = file.read<uint16_t>(pe + 6);
        const auto optional_size = file.read<uint16_t>(pe + 20);
        const uint64_t optional = pe + 24;
        const auto magic = file.read<uint16_t>(optional);
        // Machine and magic have to agree, so from here on the magic alone decides the pointer
        // width.
        if (!(machine_ == 0x14c && magic == 0x10b) && !(machine_ == 0x8664 && magic == 0x20b)) {
            throw std::runtime_error("neither an i386 PE32 nor an x86-64 PE32+ image");
        }
        wide_ = magic == 0x20b;
        // The four stack and heap sizes take 8 bytes in PE32+ instead of 4, which moves the
        // directories by 16.
        directories_ = optional + (wide_ ? 112 : 96);
        entry_point_ = file.read<uint32_t>(optional + 16);
        symbols_ = file.read<uint32_t>(pe + 12);
        symbol_count_ = file.read<uint32_t>(pe + 16);
        for (uint64_t s = optional + optional_size, i = 0; i < sections; ++i, s += 40) {
            sections_.push_back({file.read<uint32_t>(s + 12), file.read<uint32_t>(s + 8), file.read<uint32_t>(s + 16),
                                 file.read<uint32_t>(s + 20)});
        }
    }

    [[nodiscard]] uint16_t machine() const { return machine_; }
    [[nodiscard]] bool wide() const { return wide_; }
    [[nodiscard]] uint32_t entry_point() const { return entry_point_; }

    // The RVA of a symbol of the COFF symbol table the linker leaves in the image.
    [[nodiscard]] std::optional<uint32_t> symbol(const std::string& wanted) const {
        // The string table directly follows the 18-byte symbol records; name offsets count from
        // its start, its own size field included.
        const uint64_t strings = uint64_t{symbols_} + 18ULL * symbol_count_;
        for (uint32_t i = 0; symbols_ != 0 && i < symbol_count_; ++i) {
            const uint64_t at = symbols_ + 18ULL * i;
            std::string name;
            // A name longer than eight bytes is stored as four zero bytes and a string table
            // offset. Shorter ones sit in the field itself, without a NUL when they fill all
            // eight, so c_string would run on into the next field.
            if (file_.read<uint32_t>(at) == 0) {
                name = file_.c_string(strings + file_.read<uint32_t>(at + 4));
            } else {
                for (uint64_t c = 0; c < 8 && file_.read<uint8_t>(at + c) != 0; ++c) {
                    name += static_cast<char>(file_.read<uint8_t>(at + c));
                }
            }
            // Section numbers start at 1; zero and negative ones mark undefined, absolute and
            // debug symbols, which have no section address to add to.
            const auto section = file_.read<int16_t>(at + 12);
            if (name == wanted && section > 0 && static_cast<size_t>(section) <= sections_.size()) {
                return sections_[static_cast<size_t>(section) - 1].virtual_address + file_.read<uint32_t>(at + 8);
            }
            // Skips the auxiliary records, which are counted in the table but aren't symbols: if
            // record 5 has two, the loop goes on at 8.
            i += file_.read<uint8_t>(at + 17);
        }
        return std::nullopt;
    }

    // The RVA and size of data directory `index` (0 exports, 1 imports, 2 resources).
    [[nodiscard]] std::pair<uint32_t, uint32_t> directory(int index) const {
        return {file_.read<uint32_t>(directories_ + 8 * index), file_.read<uint32_t>(directories_ + 8 * index + 4)};
    }

    // With a section at RVA 0x1000 and raw offset 0x400, RVA 0x1010 becomes 0x410. An RVA in no
    // section throws, which ends the parse as malformed.
    [[nodiscard]] uint64_t offset(uint32_t rva) const {
        for (const Section& s : sections_) {
            const uint32_t span = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
            if (rva >= s.virtual_address && rva - s.virtual_address < span) {
                return uint64_t{s.raw_offset} + (rva - s.virtual_address);
            }
        }
        throw std::out_of_range("RVA outside every section: " + std::to_string(rva));
    }

    template <typename T> [[nodiscard]] T at(uint32_t rva) const { return file_.read<T>(offset(rva)); }
    [[nodiscard]] std::string string_at(uint32_t rva) const { return file_.c_string(offset(rva)); }

  private:
    const ByteReader& file_;
    uint16_t machine_ = 0;
    bool wide_ = false;
    uint64_t directories_ = 0;
    uint32_t entry_point_ = 0;
    uint32_t symbols_ = 0;
    uint32_t symbol_count_ = 0;
    std::vector<Section> sections_;
};

// Walks the name table, so a function exported by ordinal alone isn't listed. An image without an
// export directory leaves the fields at their defaults.
void read_exports(const PeFile& pe, LibraryImage& image) {
    const auto [dir, size] = pe.directory(0);
    if (dir == 0) {
        return;
    }
    image.export_dll_name = pe.string_at(pe.at<uint32_t>(dir + 12));
    image.ordinal_base = pe.at<uint32_t>(dir + 16);
    const auto names = pe.at<uint32_t>(dir + 24);
    const auto functions = pe.at<uint32_t>(dir + 28);
    const auto name_table = pe.at<uint32_t>(dir + 32);
    const auto ordinal_table = pe.at<uint32_t>(dir + 36);
    for (uint32_t i = 0; i < names; ++i) {
        // The ordinal table holds indexes into the function table, without the base: with base 1,
        // index 4 is ordinal 5 and its address is at functions + 16.
        const auto index = pe.at<uint16_t>(ordinal_table + 2 * i);
        image.exports.push_back({pe.string_at(pe.at<uint32_t>(name_table + 4 * i)), image.ordinal_base + index,
                                 pe.at<uint32_t>(functions + 4 * index)});
    }
}

void read_imports(const PeFile& pe, LibraryImage& image) {
    const auto [dir, size] = pe.directory(1);
    // Descriptors are 20 bytes long, and one with a zero name RVA ends the list.
    for (uint32_t d = dir; dir != 0 && pe.at<uint32_t>(d + 12) != 0; d += 20) {
        std::vector<std::string>& names = image.imports[pe.string_at(pe.at<uint32_t>(d + 12))];
        // The lookup table is preferred and the address table at +16 is the fallback, for images
        // whose descriptor has no lookup table.
        uint32_t thunk = pe.at<uint32_t>(d) != 0 ? pe.at<uint32_t>(d) : pe.at<uint32_t>(d + 16);
        // Thunks are pointer-sized; the top bit marks an import by ordinal.
        const uint32_t step = pe.wide() ? 8 : 4;
        const uint64_t by_ordinal = pe.wide() ? uint64_t{1} << 63 : uint64_t{1} << 31;
        const auto read_thunk = [&](uint32_t at) {
            return pe.wide() ? pe.at<uint64_t>(at) : uint64_t{pe.at<uint32_t>(at)};
        };
        for (uint64_t entry = read_thunk(thunk); entry != 0; thunk += step, entry = read_thunk(thunk)) {
            // The low 16 bits are the ordinal, so 0x8000000C in a PE32 image is recorded as "#12".
            // Otherwise the entry is the RVA of a 2-byte hint with the name behind it.
            names.push_back((entry & by_ordinal) != 0 ? "#" + std::to_string(entry & 0xffffU)
                                                      : pe.string_at(static_cast<uint32_t>(entry) + 2));
        }
    }
}

// The data of the first resource of type `type`, whatever its name and language.
std::optional<std::pair<uint32_t, uint32_t>> find_resource(const PeFile& pe, uint32_t type) {
    const auto [root, size] = pe.directory(2);
    if (root == 0) {
        return std::nullopt;
    }
    // Named entries and numbered entries are counted separately but lie in one array after the
    // 16-byte directory header.
    auto entries = [&](uint32_t dir) {
        return static_cast<uint32_t>(pe.at<uint16_t>(dir + 12)) + pe.at<uint16_t>(dir + 14);
    };
    for (uint32_t i = 0; i < entries(root); ++i) {
        const uint32_t entry = root + 16 + 8 * i;
        if (pe.at<uint32_t>(entry) != type) {
            continue;
        }
        uint32_t next = pe.at<uint32_t>(entry + 4);
        // Two more directory levels (name, language), each time the first entry.
        while ((next & 0x80000000U) != 0) {
            // The top bit marks a subdirectory, and the rest is an offset from the resource root,
            // not from the current directory. The +16 skips the header and the +4 the entry's name
            // field.
            next = pe.at<uint32_t>(root + (next & 0x7fffffffU) + 16 + 4);
        }
        // The data entry itself is found by an offset from the root, but the address it holds is
        // an RVA.
        return std::make_pair(pe.at<uint32_t>(root + next), pe.at<uint32_t>(root + next + 4));
    }
    return std::nullopt;
}

// Walks one version block: length, value length, type, key, padding, value, children.
void read_version_block(const ByteReader& file, uint64_t start, uint64_t block, const std::string& path,
                        LibraryImage& image) {
    // Padding counts from the start of the resource, so `start` is passed unchanged to the
    // children: with start 0x402, 0x407 rounds up to 0x40A.
    const auto align = [start](uint64_t at) { return start + ((at - start + 3) & ~uint64_t{3}); };
    const auto length = file.read<uint16_t>(block);
    const auto value_length = file.read<uint16_t>(block + 2);
    const auto text = file.read<uint16_t>(block + 4) == 1;
    uint64_t after_key = 0;
    const std::string key = file.utf16_string(block + 6, &after_key);
    const uint64_t value = align(after_key);
    // Text values give their length in UTF-16 units, binary ones in bytes: a text length of 9
    // takes 18 bytes.
    const uint64_t value_bytes = text ? 2ULL * value_length : value_length;

    // 52 bytes is the size of the fixed version structure, and the signature confirms it before
    // its fields are read.
    if (key == "VS_VERSION_INFO" && value_length >= 52 && file.read<uint32_t>(value) == 0xFEEF04BD) {
        auto four = [&](uint64_t at) {
            const auto ms = file.read<uint32_t>(at);
            const auto ls = file.read<uint32_t>(at + 4);
            // High word first: ms 0x00030001 and ls 0x00010000 give 3, 1, 1, 0.
            return std::vector<uint16_t>{static_cast<uint16_t>(ms >> 16), static_cast<uint16_t>(ms),
                                         static_cast<uint16_t>(ls >> 16), static_cast<uint16_t>(ls)};
        };
        image.file_version = four(value + 8);
        image.product_version = four(value + 16);
    } else if (text && value_length > 0) {
        image.version_strings[path + key] = file.utf16_string(value);
    }

    // Container names are dropped from the path, so a string under StringFileInfo and table
    // 040c04b0 is stored as "040c04b0/FileVersion".
    const std::string child_path =
        key == "VS_VERSION_INFO" || key == "StringFileInfo" || key == "VarFileInfo" ? std::string{} : path + key + "/";
    for (uint64_t child = align(value + value_bytes); child + 6 < block + length;) {
        const auto child_length = file.read<uint16_t>(child);
        // A zero length would leave `child` where it is and loop forever.
        if (child_length == 0) {
            break;
        }
        read_version_block(file, start, child, child_path, image);
        child = align(child + child_length);
    }
}

// Collects the load-time facts; a symbol that isn't found leaves its optional empty instead of
// failing the parse.
PeLoadCode read_load_code(const PeFile& pe) {
    PeLoadCode code;
    code.entry_point = pe.entry_point();
    code.tls_directory = pe.directory(9).first;
    // x86 names carry a leading underscore (and DllMain its stdcall decoration); x64 names
    // are plain, and the constructor list holds 64-bit pointers.
    const bool wide = pe.wide();
    code.dll_main = pe.symbol(wide ? "DllMain" : "_DllMain@12");
    const uint32_t slot = wide ? 8 : 4;
    const auto entry = [&](uint32_t at) -> uint64_t { return wide ? pe.at<uint64_t>(at) : pe.at<uint32_t>(at); };
    const uint64_t list_start = wide ? ~uint64_t{0} : 0xFFFFFFFFU;
    // -1, the constructors, then 0.
    if (const auto list = pe.symbol(wide ? "__CTOR_LIST__" : "___CTOR_LIST__"); list && entry(*list) == list_start) {
        // Creating the vector before the loop keeps a list with no constructors (an empty vector)
        // apart from no list found (nullopt).
        code.constructors.emplace();
        for (uint32_t at = *list + slot; entry(at) != 0; at += slot) {
            code.constructors->push_back(entry(at));
        }
    }
    return code;
}

} // namespace

// The PeFile constructor rejects unsupported headers before `image` is touched.
void read_pe_image(const ByteReader& file, LibraryImage& image) {
    const PeFile pe(file);
    image.format = pe.wide() ? LibraryImage::Format::pe32plus_x86_64 : LibraryImage::Format::pe32_i386;
    read_exports(pe, image);
    read_imports(pe, image);
    image.load_code = read_load_code(pe);
    constexpr uint32_t kVersionResource = 16;
    if (const auto version = find_resource(pe, kVersionResource)) {
        // The block reader works on file offsets, so the RVA is translated once here. The root
        // block is also the origin for padding, hence `start` twice.
        const uint64_t start = pe.offset(version->first);
        read_version_block(file, start, start, "", image);
    }
}

} // namespace kalvesta::testing
