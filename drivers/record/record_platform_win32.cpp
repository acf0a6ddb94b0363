#include <windows.h>

#include <vector>

#include "record_platform.h"

namespace kalvesta::recorder {

std::optional<std::filesystem::path> environment_path(const char* name) {
    // The process environment itself, as the host may have set it after it started.
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    std::vector<wchar_t> value(32768);
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 || length >= value.size()) {
        return std::nullopt;
    }
    return std::filesystem::path(std::wstring(value.data(), length));
}

RecordFile::~RecordFile() {
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

std::string RecordFile::create(const std::filesystem::path& name) {
    for (const std::filesystem::path& candidate : {name, per_process_name(name)}) {
        // Others may read it while it grows; nobody else writes it.
        HANDLE file = CreateFileW(candidate.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<intptr_t>(file);
            path_ = candidate;
            return "";
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return candidate.string() + ": error " + std::to_string(error);
        }
    }
    return per_process_name(name).string() + ": it exists";
}

bool RecordFile::write(const std::string& text) {
    const char* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), next, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

void say(const std::string& text) { OutputDebugStringA(("kalvesta-record: " + text + "\n").c_str()); }

const char* platform_name() {
#if defined(_WIN64)
    return "windows-x86_64";
#else
    return "windows-x86";
#endif
}

uint64_t process_id() { return GetCurrentProcessId(); }

} // namespace kalvesta::recorder
