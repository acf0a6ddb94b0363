#include <windows.h>

#include <io.h>
#include <stdio.h>

#include "library.h"

#ifdef _WIN64
#include "helper_files.h"
#endif

namespace kalvesta::cli {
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

#ifdef _WIN64
std::string narrow(const wchar_t* text) {
    char bytes[MAX_PATH * 2];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return length > 0 ? std::string(bytes) : std::string();
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The 32-bit driver cannot load into a 64-bit process, so the Tarvion.dll a 64-bit
// Kalvesta.dll imports is either the bridge, which finds its helper and the real driver only
// at the first LoadMeasDrivers and then fails the call with the reason on the debug output,
// or a 64-bit driver of its own (the network driver), which needs no helper. The bridge
// alone exports its mark; for it, what a call needs is checked here instead, where the tool
// can say which file is missing.
std::string bridge_files_missing() {
    using namespace kalvesta::bridge;
    const HMODULE bridge = GetModuleHandleW(kDriverName);
    if (bridge == nullptr || GetProcAddress(bridge, kBridgeMarker) == nullptr) {
        return std::string(); // no bridge: the driver's own calls tell what it lacks
    }
    wchar_t path[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(bridge, path, MAX_PATH * 2);
    std::wstring directory(path, length < MAX_PATH * 2 ? length : 0);
    const auto slash = directory.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return std::string(); // not found as a file: the call itself tells
    }
    directory.resize(slash + 1);
    const std::wstring helper = directory + kHelperName;
    if (!is_file(helper)) {
        return "cannot load the board driver: kalvesta-driver32.exe, which the 64-bit Tarvion.dll needs, not found "
               "(looked in " +
               narrow((directory + kHelperSubdir).c_str()) + ")";
    }
    wchar_t named[MAX_PATH * 2];
    const DWORD named_length = GetEnvironmentVariableW(kDriverVariable, named, MAX_PATH * 2);
    if (named_length > 0 && named_length < MAX_PATH * 2) {
        return is_file(named) ? std::string()
                              : "cannot load the board driver: the 32-bit Tarvion.dll not found (looked at " +
                                    narrow(named) + ", which " + narrow(kDriverVariable) + " names)";
    }
    const std::wstring beside = directory + kHelperSubdir + L"\\" + kDriverName;
    return is_file(beside) ? std::string()
                           : "cannot load the board driver: the 32-bit Tarvion.dll not found (looked in " +
                                 narrow((directory + kHelperSubdir).c_str()) + ", beside kalvesta-driver32.exe; " +
                                 narrow(kDriverVariable) + " not set)";
}
#else
std::string bridge_files_missing() { return std::string(); }
#endif

} // namespace

const std::string& load_library() {
    static const std::string failure = [] {
        // No message box when a module is missing: the message goes to standard error.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        kalvesta = LoadLibraryA("Kalvesta.dll");
        return kalvesta != nullptr ? bridge_files_missing() : describe_failure(GetLastError());
    }();
    return failure;
}

AnyEntry find_entry(const std::string& name) {
    if (kalvesta == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<AnyEntry>(GetProcAddress(kalvesta, name.c_str()));
}

// The process environment itself, which the driver reads (and a bridge's helper inherits).
void set_environment(const char* name, const std::string& value) { SetEnvironmentVariableA(name, value.c_str()); }

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }
bool stdout_is_terminal() { return _isatty(_fileno(stdout)) != 0; }

bool last_write_met_a_closed_pipe() {
    const DWORD error = GetLastError();
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

} // namespace kalvesta::cli
