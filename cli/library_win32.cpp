#include <windows.h>

#include <io.h>
#include <stdio.h>

#include "library.h"

namespace kalvesta_cli {

AnyEntry find_entry(const std::string& name) {
    HMODULE library = GetModuleHandleA("Kalvesta.dll");
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<AnyEntry>(GetProcAddress(library, name.c_str()));
}

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }
bool stdout_is_terminal() { return _isatty(_fileno(stdout)) != 0; }

} // namespace kalvesta_cli
