/*
 * Loads a driver library through the Windows loader, keeps it loaded and resolves its calls.
 */
#include <windows.h>

#include "driver_library.h"

namespace kalvesta::drivers {

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

LoadedDriver load_driver_library(const std::filesystem::path& path) {
    LoadedDriver loaded;
    // The driver's own dependencies are looked for beside it first.
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) {
        // GetLastError holds only the latest failure, so no other system call may come between the
        // load and this line.
        loaded.failure = "could not be loaded (error " + std::to_string(GetLastError()) + ")";
        return loaded;
    }
    loaded.failure = resolve_driver_calls(library, loaded.calls);
    return loaded;
}

} // namespace kalvesta::drivers
