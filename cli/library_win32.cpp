#include <windows.h>

#include <io.h>
#include <stdio.h>

#include "library.h"

namespace kalvesta_cli {
namespace {

HMODULE kalvesta = nullptr;

std::string directory_of_program() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length < MAX_PATH ? length : 0);
    const auto slash = directory.find_last_of("\\/");
    return slash == std::string::npos ? directory : directory.substr(0, slash);
}

const std::string searched = "the program's directory, the system directories, the current directory and PATH";

// Windows says only that a module is missing: the library itself when it cannot be found
// as a file, else one it imports, which for Kalvesta.dll is the board driver.
std::string describe_failure(DWORD error) {
    if (error != ERROR_MOD_NOT_FOUND) {
        return "cannot load Kalvesta.dll: Windows error " + std::to_string(error);
    }
    const HMODULE file = LoadLibraryExA("Kalvesta.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (file == nullptr) {
        return "cannot load the Kalvesta library: Kalvesta.dll not found (looked in " + searched +
               "; the program's is " + directory_of_program() + ")";
    }
    FreeLibrary(file);
    return "cannot load the Kalvesta library: Tarvion.dll, which Kalvesta.dll needs, not found (looked in " + searched +
           "; the program's is " + directory_of_program() + ")";
}

} // namespace

const std::string& load_library() {
    static const std::string failure = [] {
        // No message box when a module is missing: the message goes to standard error.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        kalvesta = LoadLibraryA("Kalvesta.dll");
        return kalvesta != nullptr ? std::string() : describe_failure(GetLastError());
    }();
    return failure;
}

AnyEntry find_entry(const std::string& name) {
    if (kalvesta == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<AnyEntry>(GetProcAddress(kalvesta, name.c_str()));
}

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }
bool stdout_is_terminal() { return _isatty(_fileno(stdout)) != 0; }

} // namespace kalvesta_cli
