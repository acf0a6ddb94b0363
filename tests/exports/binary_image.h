// Read-only views of a shipped library file: the parts of its PE or ELF structure that
// a host's loader looks at (exported names, imported libraries, version resource).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kalvesta::testing {

struct ExportedName {
    std::string name;
    uint32_t ordinal = 0; // PE only; 0 in an ELF image
    uint64_t address = 0; // RVA or symbol value: equal for names that share an entry point
};

// PE: what the loader runs of the DLL when it loads it.
struct PeLoadCode {
    uint32_t entry_point = 0;                          // AddressOfEntryPoint (RVA)
    uint32_t tls_directory = 0;                        // data directory 9: TLS callbacks live there
    std::optional<uint32_t> dll_main;                  // RVA of DllMain, from the COFF symbol table
    std::optional<std::vector<uint64_t>> constructors; // the entries of __CTOR_LIST__
};

struct LibraryImage {
    enum class Format { pe32_i386, pe32plus_x86_64, elf64_x86_64, elf32_i386 } format{};
    std::string export_dll_name;                             // PE: the name in the export directory
    uint32_t ordinal_base = 0;                               // PE
    std::vector<ExportedName> exports;                       // in the image's own order
    std::map<std::string, std::vector<std::string>> imports; // PE: DLL name -> imported names
    std::vector<std::string> needed;                         // ELF: DT_NEEDED entries
    bool has_run_path = false;                               // ELF: DT_RPATH or DT_RUNPATH present
    // PE version resource: fixed file and product versions as four numbers each, and the
    // strings as "<table>/<key>" -> value.
    std::optional<std::vector<uint16_t>> file_version;
    std::optional<std::vector<uint16_t>> product_version;
    std::map<std::string, std::string> version_strings;
    std::optional<PeLoadCode> load_code;
};

// Reads the file and parses it; a malformed or unsupported file gives an error text.
struct ImageOrError {
    std::optional<LibraryImage> image;
    std::string error;
};
ImageOrError read_library_image(const std::string& path);

} // namespace kalvesta::testing
