// POSIX: the trace goes to standard error (or a file), the message box to standard error
// (it cannot block a headless process), and the configuration is read by our own
// private-profile reader. Writing either never raises SIGPIPE and never waits long for a
// reader that does not read.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "frame/alloc.h"
#include "platform/platform.h"
#include "frame/profile_reader.h"

namespace kalvesta::platform {
namespace {

// How long one piece may wait for its output to take it; past that it is dropped, and so
// is every piece after it, without waiting, until one goes through again.
constexpr int kStallMs = 100;
constexpr const char* kTraceFileVariable = "KALVESTA_TRACE_FILE";

constinit uint32_t g_dropped = 0; // pieces lost since the last one written
constinit bool g_stalled = false; // the last piece was dropped for want of time

int64_t now_ms() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// A write to a pipe whose reader has gone raises SIGPIPE, which kills a host that has not
// asked for it. While this lives SIGPIPE is blocked in the calling thread, and one that the
// write raised is taken back before the host's mask is restored.
class SigpipeHeld {
  public:
    SigpipeHeld() noexcept {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
        pending_before_ = pending();
    }
    ~SigpipeHeld() {
        if (!pending_before_ && pending()) {
            const timespec none{};
            ::sigtimedwait(&pipe_, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

  private:
    static bool pending() noexcept {
        sigset_t set;
        ::sigpending(&set);
        return sigismember(&set, SIGPIPE) == 1;
    }
    sigset_t pipe_{};
    sigset_t saved_{};
    bool pending_before_ = false;
};

// One chunk: a socket takes it without blocking and without a signal; anything else once
// poll says it can take some, at most PIPE_BUF bytes so that a pipe with room takes them
// at once. Returns the bytes written, 0 when not in time, -1 when the output is gone.
ssize_t write_chunk(int fd, const char* text, size_t size, int64_t deadline) noexcept {
    for (;;) {
        ssize_t written = ::send(fd, text, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written < 0 && errno == ENOTSOCK) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, static_cast<int>(std::max<int64_t>(deadline - now_ms(), 0))) <= 0) {
                return 0;
            }
            const SigpipeHeld held;
            written = ::write(fd, text, std::min<size_t>(size, PIPE_BUF));
        }
        if (written >= 0) {
            return written;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return -1;
        }
        pollfd ready{fd, POLLOUT, 0};
        const int64_t left = deadline - now_ms();
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) {
            return 0;
        }
    }
}

// The whole piece within the time it may take; false when it could not be written.
bool write_piece(int fd, const char* text, size_t size) noexcept {
    const int64_t deadline = now_ms() + (g_stalled ? 0 : kStallMs);
    while (size > 0) {
        const ssize_t written = write_chunk(fd, text, size, deadline);
        if (written <= 0) {
            g_stalled = written == 0;
            return false;
        }
        text += written;
        size -= static_cast<size_t>(written);
    }
    g_stalled = false;
    return true;
}

// A piece for the output, preceded by the count of those dropped since the last one that
// went through, when there are any.
void output(int fd, const char* text, size_t size) noexcept {
    if (g_dropped != 0) {
        char note[80];
        const int length =
            std::snprintf(note, sizeof note, "Kalvesta : %u trace pieces dropped\n", static_cast<unsigned>(g_dropped));
        if (!write_piece(fd, note, static_cast<size_t>(length))) {
            ++g_dropped;
            return;
        }
        g_dropped = 0;
    }
    if (!write_piece(fd, text, size)) {
        ++g_dropped;
    }
}

// The trace goes to standard error, or appended to the file KALVESTA_TRACE_FILE names.
void trace_output(const char* text, size_t size) noexcept {
    const char* file = std::getenv(kTraceFileVariable);
    if (file == nullptr || file[0] == '\0') {
        output(STDERR_FILENO, text, size);
        return;
    }
    const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        ++g_dropped;
        return;
    }
    output(fd, text, size);
    ::close(fd);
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

// Only a regular file is a configuration file: opened without blocking (a FIFO of that
// name would wait for a writer) and checked on the open descriptor, so that a FIFO, a
// directory or a device reads as missing. Returns the descriptor and the file's size.
int open_regular(const char* full, size_t& size) noexcept {
    const int fd = ::open(full, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<size_t>(status.st_size);
    return fd;
}

bool is_regular(const char* full) noexcept {
    struct stat status {};
    return ::stat(full, &status) == 0 && S_ISREG(status.st_mode);
}

// The exact name first; failing that, of the regular files whose name matches ignoring
// case, the first in byte order, whatever order the directory lists them in.
int open_ignoring_case(const ProfilePath& path, size_t& size) noexcept {
    char full[800];
    std::snprintf(full, sizeof full, "%s/%s", path.directory, path.name);
    const int exact = open_regular(full, size);
    if (exact >= 0) {
        return exact;
    }
    DIR* directory = ::opendir(path.directory);
    if (directory == nullptr) {
        return -1;
    }
    char chosen[sizeof path.name] = {};
    while (const dirent* entry = ::readdir(directory)) {
        if (::strcasecmp(entry->d_name, path.name) != 0 ||
            (chosen[0] != '\0' && std::strcmp(entry->d_name, chosen) >= 0)) {
            continue;
        }
        std::snprintf(full, sizeof full, "%s/%s", path.directory, entry->d_name);
        if (is_regular(full)) {
            std::snprintf(chosen, sizeof chosen, "%s", entry->d_name);
        }
    }
    ::closedir(directory);
    if (chosen[0] == '\0') {
        return -1;
    }
    std::snprintf(full, sizeof full, "%s/%s", path.directory, chosen);
    return open_regular(full, size);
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
    size_t size = 0;
    const int fd = open_ignoring_case(path, size);
    if (fd < 0) {
        return bytes;
    }
    bytes.data = static_cast<uint8_t*>(allocate(AllocSite::config_file, size));
    if (bytes.data != nullptr) {
        // A file cut short meanwhile gives what it still holds; one grown, what it held.
        while (bytes.size < size) {
            const ssize_t got = ::read(fd, bytes.data + bytes.size, size - bytes.size);
            if (got <= 0) {
                break;
            }
            bytes.size += static_cast<size_t>(got);
        }
        bytes.present = true;
    }
    ::close(fd);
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

void debug_output(const char* text) noexcept { trace_output(text, std::strlen(text)); }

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

// glibc's thread handle is the address of the thread's descriptor: never 0, unique while
// the thread lives.
uintptr_t current_thread() noexcept {
    static_assert(sizeof(pthread_t) <= sizeof(uintptr_t));
    return static_cast<uintptr_t>(pthread_self());
}

void message_box(const char* text, const char* title) noexcept {
    char line[600];
    const int length = std::snprintf(line, sizeof line, "%s: %s\n", title, text);
    if (length > 0) {
        // Not a trace piece: neither counted among the dropped ones nor preceded by their count.
        (void)write_piece(STDERR_FILENO, line, std::min(static_cast<size_t>(length), sizeof line - 1));
    }
}

} // namespace kalvesta::platform
