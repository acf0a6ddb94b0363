#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "library.h"

namespace kalvesta_cli {
namespace {

// The library that provides _WAITBOARDINIT to this program is the one to search: asking
// the loader for it by address avoids guessing its file name.
void* kalvesta_handle() {
    static void* handle = [] {
        auto lifecycle = &_WAITBOARDINIT;
        void* address = nullptr;
        std::memcpy(&address, &lifecycle, sizeof address);
        Dl_info info{};
        if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
            return static_cast<void*>(nullptr);
        }
        return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }();
    return handle;
}

} // namespace

AnyEntry find_entry(const std::string& name) {
    void* handle = kalvesta_handle();
    void* symbol = handle == nullptr ? nullptr : dlsym(handle, name.c_str());
    AnyEntry entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }
bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

} // namespace kalvesta_cli
