/*
 * Creates, writes and closes the recording file through Win32 calls, sends messages to the debug
 * output, and tells whether a path or an address belongs to this library. RecordFile::create
 * stores the handle that write and close use, so it has to succeed first. The library checks find
 * their own module from the address of marker, then compare file identities or module handles.
 */
#include <windows.h>

#include <cstring>
#include <vector>

#include "record_platform.h"
#include "recording.h"

namespace kalvesta::recorder {
namespace {

// An address inside this library, by internal linkage.
void marker() {}

HMODULE module_at(const void* address) {
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    // The reference count is unchanged, so callers have nothing to free. Null means that no loaded
    // module holds the address.
    return GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module) ? module : nullptr;
}

HMODULE this_library() {
    void* address = nullptr;
    const auto function = &marker;
    static_assert(sizeof address == sizeof function);
    // Copied bytewise because C++ does not guarantee a cast from a function pointer to an object
    // pointer.
    std::memcpy(&address, &function, sizeof address);
    return module_at(address);
}

// The volume and the file index: what tells one file from another whatever its name.
bool file_identity(const wchar_t* path, BY_HANDLE_FILE_INFORMATION& identity) {
    // No access rights are needed to read the identity, and sharing everything avoids conflicts
    // with programs that have the file open. The backup flag lets a directory be opened too.
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = GetFileInformationByHandle(file, &identity) != 0;
    CloseHandle(file);
    return known;
}

} // namespace

std::optional<std::filesystem::path> environment_path(const char* name) {
    // The process environment itself, as the host may have set it after it started.
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    // Room for the longest value Windows allows, 32767 characters and the terminator.
    std::vector<wchar_t> value(32768);
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // 0 covers both unset and empty; a value that did not fit reports the size it needs.
    if (length == 0 || length >= value.size()) {
        return std::nullopt;
    }
    return std::filesystem::path(std::wstring(value.data(), length));
}

RecordFile::~RecordFile() { close(); }

void RecordFile::close() {
    // -1 is INVALID_HANDLE_VALUE, so a file that was never opened or is already closed is skipped.
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = -1;
    }
}

std::string RecordFile::create(const std::filesystem::path& name) {
    for (const std::filesystem::path& candidate : {name, drivers::per_process_name(name, process_id())}) {
        // Others may read it while it grows; nobody else writes it.
        HANDLE file = CreateFileW(candidate.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<intptr_t>(file);
            path_ = candidate;
            return "";
        }
        const DWORD error = GetLastError();
        // Only a taken name leads to the second candidate; any other error ends the attempt.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return candidate.string() + ": error " + std::to_string(error);
        }
    }
    return drivers::per_process_name(name, process_id()).string() + ": it exists";
}

bool RecordFile::write(const std::string& text) {
    const char* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so long text goes in pieces of at most 1 GiB: 2.5 GiB
        // takes three writes.
        const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        // A write of 0 bytes counts as failure, or the loop would never end.
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), next, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

void say(const std::string& text) { OutputDebugStringA(("kalvesta-record: " + text + "\n").c_str()); }

void announce(const std::string& text) {
    say(text);
    // A host without a console has no standard error; the debug output has said it then.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        const std::string line = "kalvesta-record: " + text + "\n";
        DWORD written = 0;
        WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
}

bool is_this_library_file(const std::filesystem::path& path) {
    const HMODULE self = this_library();
    std::vector<wchar_t> own(32768);
    const DWORD length = self != nullptr ? GetModuleFileNameW(self, own.data(), static_cast<DWORD>(own.size())) : 0;
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    // A truncated module path gives length == own.size() and is rejected. The identities are
    // compared only after both files could be read.
    return length > 0 && length < own.size() && file_identity(own.data(), a) && file_identity(path.c_str(), b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool is_this_library_code(const void* code) {
    const HMODULE self = this_library();
    // The null check matters: if neither lookup found a module, two nulls would compare equal.
    return self != nullptr && module_at(code) == self;
}

const char* platform_name() {
#if defined(_WIN64)
    return "windows-x86_64";
#else
    return "windows-x86";
#endif
}

uint64_t process_id() { return GetCurrentProcessId(); }

} // namespace kalvesta::recorder
