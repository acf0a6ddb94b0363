/*
 * Creates, writes and closes the recording file through POSIX calls, prints messages to standard
 * error, and tells whether a path or an address belongs to this library. RecordFile::create sets
 * the descriptor that write and close use, so it has to succeed first. The library checks start
 * from the address of marker, which dladdr traces to the loaded object.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "record_platform.h"
#include "recording.h"

namespace kalvesta::recorder {
namespace {

// An address inside this library, by internal linkage: no other library can interpose it.
void marker() {}

bool locate_this_library(Dl_info& info) {
    void* address = nullptr;
    const auto function = &marker;
    static_assert(sizeof address == sizeof function);
    // Copied bytewise because C++ does not guarantee a cast from a function pointer to an object
    // pointer.
    std::memcpy(&address, &function, sizeof address);
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr;
}

} // namespace

std::optional<std::filesystem::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

RecordFile::~RecordFile() { close(); }

void RecordFile::close() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
        handle_ = -1;
    }
}

std::string RecordFile::create(const std::filesystem::path& name) {
    for (const std::filesystem::path& candidate : {name, drivers::per_process_name(name, process_id())}) {
        // O_EXCL makes the check and the creation one step, so two processes cannot both get the
        // name.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            handle_ = fd;
            path_ = candidate;
            return "";
        }
        // Only a taken name leads to the second candidate; any other error ends the attempt.
        if (errno != EEXIST) {
            return candidate.string() + ": " + std::strerror(errno);
        }
    }
    return drivers::per_process_name(name, process_id()).string() + ": " + std::strerror(EEXIST);
}

bool RecordFile::write(const std::string& text) {
    const char* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(static_cast<int>(handle_), next, left);
        // An interrupted write wrote nothing and is repeated. A short one goes on behind what was
        // written: 4 of 10 bytes leave 6.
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

void announce(const std::string& text) { say(text); }

bool is_this_library_file(const std::filesystem::path& path) {
    Dl_info self{};
    struct stat own {};
    struct stat named {};
    return locate_this_library(self) && stat(self.dli_fname, &own) == 0 && stat(path.c_str(), &named) == 0 &&
           own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

bool is_this_library_code(const void* code) {
    Dl_info self{};
    Dl_info other{};
    // Addresses in one loaded object share its base address.
    return locate_this_library(self) && dladdr(code, &other) != 0 && other.dli_fbase == self.dli_fbase;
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

uint64_t process_id() {
    // Asked at every call, for a forked child to notice that it is one: the system is asked
    // once, and again in a child, whose fork handler forgets the parent's id.
    static pid_t known = 0;
    static const bool watched = pthread_atfork(nullptr, nullptr, [] { known = 0; }) == 0;
    // Without the fork handler a child would keep its parent's cached id, so the system is asked
    // each time.
    if (!watched) {
        return static_cast<uint64_t>(getpid());
    }
    if (known == 0) {
        known = getpid();
    }
    return static_cast<uint64_t>(known);
}

} // namespace kalvesta::recorder
