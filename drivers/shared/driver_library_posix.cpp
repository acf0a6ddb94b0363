/*
 * Loads a driver library through dlopen, keeps it open and resolves its calls.
 */
#include <dlfcn.h>

#include "driver_library.h"

namespace kalvesta::drivers {

void* find_symbol(void* library, const char* name) { return dlsym(library, name); }

LoadedDriver load_driver_library(const std::filesystem::path& path) {
    LoadedDriver loaded;
    // RTLD_NOW makes an unresolved function fail here, not during a later call; RTLD_LOCAL keeps
    // its symbols from libraries loaded afterwards.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        loaded.failure = reason != nullptr ? reason : "could not be loaded";
        return loaded;
    }
    loaded.failure = resolve_driver_calls(library, loaded.calls);
    return loaded;
}

} // namespace kalvesta::drivers
