#include <windows.h>

#include <vector>

#include "remote_platform.h"

namespace kalvesta::remote {

std::filesystem::path beside_host(const char* name) {
    // The program's own file (the module the process was started from), not this library's.
    std::vector<wchar_t> program(32768);
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0 || length >= program.size()) {
        return std::filesystem::path(name);
    }
    return std::filesystem::path(std::wstring(program.data(), length)).parent_path() / name;
}

void say(const std::string& text) {
    // A host without a console has no standard error; the debug output hears it then.
    OutputDebugStringA((text + "\n").c_str());
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        const std::string line = text + "\n";
        DWORD written = 0;
        // One write, so that the line is not broken up by the host's own output.
        WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
}

} // namespace kalvesta::remote
