// kalvesta-cli record on Windows: the loader looks for Tarvion.dll beside the host first, so
// the recorder is put there by hand (docs/recording.md); this command says so, and where the
// recorder lies relative to this program: lib\kalvesta\record\ of an unpacked zip or an
// install, record\ of a build tree.
#include <windows.h>

#include <iostream>
#include <string>

#include "decode.h"

namespace kalvesta::cli {
namespace {

std::string parent_of(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

int record_command(const std::vector<std::string>&, const char*, const std::string&) {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string base = parent_of(parent_of(std::string(self, length < MAX_PATH ? length : 0)));
    std::string where;
    for (const char* under : {"\\lib\\kalvesta\\record", "\\record"}) {
        const std::string dll = base + under + "\\Tarvion.dll";
        if (GetFileAttributesA(dll.c_str()) != INVALID_FILE_ATTRIBUTES) {
            where = " (the recorder: " + dll + ")";
            break;
        }
    }
    if (where.empty()) {
        where = " (no recorder found in " + base + "\\lib\\kalvesta\\record or " + base + "\\record)";
    }
    std::cerr << "kalvesta-cli: record runs on Linux; on Windows put the recorder's Tarvion.dll beside the host and "
                 "set KALVESTA_RECORD_DRIVER (docs/recording.md)"
              << where << '\n';
    return 2;
}

} // namespace kalvesta::cli
