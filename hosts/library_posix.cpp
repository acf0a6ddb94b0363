#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library.h"

namespace kalvesta::cli {
namespace {

void* kalvesta = nullptr;

// The directories the loader searches for a library this program loads, in its order:
// LD_LIBRARY_PATH, the program's run path (its $ORIGIN resolved), the system's.
std::vector<std::string> search_directories() {
    std::vector<std::string> directories;
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (self != nullptr && dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<unsigned char> storage(size.dls_size);
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
        *info = size;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) {
                directories.emplace_back(info->dls_serpath[i].dls_name);
            }
        }
    }
    return directories;
}

std::string search_path() {
    std::string list;
    for (const std::string& directory : search_directories()) {
        list += (list.empty() ? "" : ", ") + directory;
    }
    return list.empty() ? "the loader's default directories" : list;
}

std::string library_path_setting() {
    const char* value = std::getenv("LD_LIBRARY_PATH");
    return value != nullptr && *value != '\0' ? std::string("LD_LIBRARY_PATH=") + value : "LD_LIBRARY_PATH (not set)";
}

// dlerror names the file it could not find first: the library itself, or one it needs.
std::string describe_failure(const std::string& error) {
    const std::string missing_suffix = ": cannot open shared object file";
    const auto colon = error.find(missing_suffix);
    if (colon == std::string::npos) {
        return "cannot load " KALVESTA_CLI_LIBRARY ": " + error;
    }
    const std::string missing = error.substr(0, colon);
    if (missing == KALVESTA_CLI_LIBRARY) {
        return "cannot load the Kalvesta library: " KALVESTA_CLI_LIBRARY " not found (looked in " + search_path() +
               ", and the loader's cache)";
    }
    return "cannot load the Kalvesta library: " + missing +
           ", which " KALVESTA_CLI_LIBRARY " needs, not found (looked in " + library_path_setting() +
           ", the loader's cache and the system's library directories; the virtual board's directory on "
           "LD_LIBRARY_PATH runs against it)";
}

} // namespace

const std::string& load_library() {
    static const std::string failure = [] {
        const auto failed = [] {
            const char* error = dlerror();
            return describe_failure(error != nullptr ? error : "unknown error");
        };
        // The directories are tried one by one rather than by asking the loader for the
        // name: the loader takes the run path of the object that calls dlopen, which is not
        // this program where a sanitizer's runtime intercepts the call. The loader's cache
        // comes last.
        for (const std::string& directory : search_directories()) {
            const std::string path = directory + "/" KALVESTA_CLI_LIBRARY;
            if (access(path.c_str(), F_OK) == 0) {
                kalvesta = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
                return kalvesta != nullptr ? std::string() : failed();
            }
        }
        kalvesta = dlopen(KALVESTA_CLI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        return kalvesta != nullptr ? std::string() : failed();
    }();
    return failure;
}

AnyEntry find_entry(const std::string& name) {
    void* symbol = kalvesta == nullptr ? nullptr : dlsym(kalvesta, name.c_str());
    AnyEntry entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

void set_environment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }
bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool last_write_met_a_closed_pipe() { return errno == EPIPE; }

} // namespace kalvesta::cli
