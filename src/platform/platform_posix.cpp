// POSIX: the trace goes to standard error, the message box too (it cannot block a
// headless process), and the configuration is read by our own private-profile reader.
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "frame/alloc.h"
#include "platform/platform.h"
#include "platform/profile_reader.h"

namespace kalvesta::platform {
namespace {

void write_all(const char* text, size_t size) noexcept {
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        size -= static_cast<size_t>(written);
    }
}

// Windows paths name the directory with backslashes; the file is found by its exact
// name first, then by its name ignoring case, as a Windows file system would.
struct ProfilePath {
    char directory[512];
    char name[256];
};

bool split_path(const char* file, ProfilePath& path) noexcept {
    char normal[512];
    const size_t length = std::strlen(file);
    if (length >= sizeof normal) {
        return false;
    }
    for (size_t i = 0; i <= length; ++i) {
        normal[i] = file[i] == '\\' ? '/' : file[i];
    }
    const char* slash = std::strrchr(normal, '/');
    const char* base = slash != nullptr ? slash + 1 : normal;
    if (std::strlen(base) >= sizeof path.name) {
        return false;
    }
    std::snprintf(path.name, sizeof path.name, "%s", base);
    if (slash == nullptr) {
        std::snprintf(path.directory, sizeof path.directory, ".");
    } else {
        std::snprintf(path.directory, sizeof path.directory, "%.*s", static_cast<int>(slash - normal), normal);
        if (path.directory[0] == '\0') {
            std::snprintf(path.directory, sizeof path.directory, "/");
        }
    }
    return true;
}

std::FILE* open_ignoring_case(const ProfilePath& path) noexcept {
    char full[800];
    std::snprintf(full, sizeof full, "%s/%s", path.directory, path.name);
    if (std::FILE* exact = std::fopen(full, "rb")) {
        return exact;
    }
    DIR* directory = ::opendir(path.directory);
    if (directory == nullptr) {
        return nullptr;
    }
    std::FILE* found = nullptr;
    while (const dirent* entry = ::readdir(directory)) {
        if (::strcasecmp(entry->d_name, path.name) == 0) {
            std::snprintf(full, sizeof full, "%s/%s", path.directory, entry->d_name);
            found = std::fopen(full, "rb");
            break;
        }
    }
    ::closedir(directory);
    return found;
}

// The whole file in one allocation; released by the caller with release().
struct FileBytes {
    uint8_t* data = nullptr;
    size_t size = 0;
    bool present = false;
};

FileBytes read_profile(const char* file) noexcept {
    FileBytes bytes;
    ProfilePath path{};
    if (!split_path(file, path)) {
        return bytes;
    }
    std::FILE* stream = open_ignoring_case(path);
    if (stream == nullptr) {
        return bytes;
    }
    long end = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) {
        end = std::ftell(stream);
    }
    if (end >= 0 && std::fseek(stream, 0, SEEK_SET) == 0) {
        const auto size = static_cast<size_t>(end);
        bytes.data = static_cast<uint8_t*>(allocate(AllocSite::config_file, size));
        if (bytes.data != nullptr) {
            bytes.size = std::fread(bytes.data, 1, size, stream);
            bytes.present = true;
        }
    }
    std::fclose(stream);
    return bytes;
}

// A missing file reads exactly like an empty one.
std::string_view content_of(const FileBytes& bytes) noexcept {
    if (!bytes.present) {
        return {};
    }
    return {reinterpret_cast<const char*>(bytes.data), bytes.size};
}

} // namespace

void debug_output(const char* text) noexcept { write_all(text, std::strlen(text)); }

void sleep_ms(uint32_t milliseconds) noexcept {
    timespec wanted{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec left{};
    while (::nanosleep(&wanted, &left) != 0 && errno == EINTR) {
        wanted = left;
    }
}

uint32_t profile_string(const char* section, const char* key, const char* default_value, char* buffer, uint32_t size,
                        const char* file) noexcept {
    const FileBytes bytes = read_profile(file);
    const uint32_t copied = profile_string_from(content_of(bytes), section, key, default_value, buffer, size);
    release(bytes.data);
    return copied;
}

uint32_t profile_int(const char* section, const char* key, int32_t default_value, const char* file) noexcept {
    const FileBytes bytes = read_profile(file);
    const uint32_t value = profile_int_from(content_of(bytes), section, key, default_value);
    release(bytes.data);
    return value;
}

void message_box(const char* text, const char* title) noexcept {
    char line[600];
    const int length = std::snprintf(line, sizeof line, "%s: %s\n", title, text);
    if (length > 0) {
        write_all(line, std::min(static_cast<size_t>(length), sizeof line - 1));
    }
}

} // namespace kalvesta::platform
