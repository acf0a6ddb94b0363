#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "record_platform.h"

namespace kalvesta::recorder {

std::optional<std::filesystem::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

RecordFile::~RecordFile() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}

std::string RecordFile::create(const std::filesystem::path& name) {
    for (const std::filesystem::path& candidate : {name, per_process_name(name)}) {
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            handle_ = fd;
            path_ = candidate;
            return "";
        }
        if (errno != EEXIST) {
            return candidate.string() + ": " + std::strerror(errno);
        }
    }
    return per_process_name(name).string() + ": " + std::strerror(EEXIST);
}

bool RecordFile::write(const std::string& text) {
    const char* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(static_cast<int>(handle_), next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

void say(const std::string& text) {
    const std::string line = "kalvesta-record: " + text + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

const char* platform_name() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__i386__)
    return "linux-x86";
#else
    return "linux";
#endif
}

uint64_t process_id() { return static_cast<uint64_t>(getpid()); }

} // namespace kalvesta::recorder
