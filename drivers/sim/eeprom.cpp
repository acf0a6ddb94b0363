#include "eeprom.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "environment.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kalvesta::sim {
namespace {

// One open of the EEPROM file, locked for its lifetime (shared to read, exclusive to
// write): flock on POSIX, LockFileEx on Windows (and Wine, between its processes).
class LockedFile {
  public:
    LockedFile(const std::string& name, bool write);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    [[nodiscard]] bool is_open() const { return open_; }
    // How many bytes from offset were read (short at the end of the file), or -1.
    long read_at(size_t offset, uint8_t* bytes, size_t count);
    bool write_at(size_t offset, const uint8_t* bytes, size_t count);

  private:
    bool open_ = false;
#if defined(_WIN32)
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

#if defined(_WIN32)
OVERLAPPED at_offset(size_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset);
    return where;
}

LockedFile::LockedFile(const std::string& name, bool write) {
    // Sharing everything: the lock, not the open, keeps the processes apart.
    handle_ = CreateFileA(name.c_str(), write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        return;
    }
    // The read-only attribute refuses a write even to an account that could override it.
    BY_HANDLE_FILE_INFORMATION about{};
    if (write && (!GetFileInformationByHandle(handle_, &about) || (about.dwFileAttributes & FILE_ATTRIBUTE_READONLY))) {
        return;
    }
    OVERLAPPED whole = at_offset(0);
    open_ = LockFileEx(handle_, write ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

LockedFile::~LockedFile() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        if (open_) {
            OVERLAPPED whole = at_offset(0);
            UnlockFileEx(handle_, 0, MAXDWORD, MAXDWORD, &whole);
        }
        CloseHandle(handle_);
    }
}

long LockedFile::read_at(size_t offset, uint8_t* bytes, size_t count) {
    OVERLAPPED where = at_offset(offset);
    DWORD got = 0;
    if (!ReadFile(handle_, bytes, static_cast<DWORD>(count), &got, &where)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<long>(got);
}

bool LockedFile::write_at(size_t offset, const uint8_t* bytes, size_t count) {
    OVERLAPPED where = at_offset(offset);
    DWORD put = 0;
    return WriteFile(handle_, bytes, static_cast<DWORD>(count), &put, &where) && put == count &&
           FlushFileBuffers(handle_);
}
#else
LockedFile::LockedFile(const std::string& name, bool write) {
    fd_ = ::open(name.c_str(), write ? O_RDWR | O_CREAT | O_CLOEXEC : O_RDONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        return;
    }
    // A file without a write bit is read-only, and stays so for root, whom open() lets write
    // anything: the mode, not the account, says whether the EEPROM may change.
    struct stat about {};
    if (write && (::fstat(fd_, &about) != 0 || (about.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        return;
    }
    int locked = -1;
    do {
        locked = ::flock(fd_, write ? LOCK_EX : LOCK_SH);
    } while (locked != 0 && errno == EINTR);
    open_ = locked == 0;
}

LockedFile::~LockedFile() {
    if (fd_ >= 0) {
        ::close(fd_); // releases the lock
    }
}

long LockedFile::read_at(size_t offset, uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return static_cast<long>(done);
}

bool LockedFile::write_at(size_t offset, const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return ::fsync(fd_) == 0;
}
#endif

// The file's bytes up to size, the rest erased; -1 in `held` when it cannot be read.
std::vector<uint8_t> read_image(LockedFile& file, size_t size, long& held) {
    std::vector<uint8_t> image(size, 0xFF);
    held = file.read_at(0, image.data(), size);
    if (held > 0) {
        image.resize(static_cast<size_t>(held));
        image.resize(size, 0xFF);
    }
    return image;
}

} // namespace

std::string eeprom_file_name() { return environment_or("KALVESTA_SIM_EEPROM", "kalvesta-sim-eeprom.bin"); }

std::vector<uint8_t> load_eeprom(const std::string& file_name, size_t size) {
    LockedFile file(file_name, false);
    if (!file.is_open()) {
        return std::vector<uint8_t>(size, 0xFF);
    }
    long held = 0;
    std::vector<uint8_t> image = read_image(file, size, held);
    // An empty file is one another process has just created and not yet written.
    if (held != 0 && held != static_cast<long>(size)) {
        std::fprintf(stderr, "kalvesta-sim: %s: %ld bytes, not %zu; the rest reads as erased\n", file_name.c_str(),
                     held < 0 ? 0L : held, size);
    }
    return image;
}

bool store_eeprom(const std::string& file_name, size_t address, const std::vector<uint8_t>& bytes,
                  std::vector<uint8_t>& image) {
    const size_t size = image.size();
    if (address > size || bytes.size() > size - address) {
        return false;
    }
    LockedFile file(file_name, true);
    if (!file.is_open()) {
        return false;
    }
    long held = 0;
    std::vector<uint8_t> now = read_image(file, size, held);
    if (held < 0) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), now.begin() + static_cast<std::ptrdiff_t>(address));
    // A new or short file is written out whole, erased bytes and all, so that it never holds
    // a gap that would read as zeros.
    const size_t kept = static_cast<size_t>(held);
    const size_t from = std::min(kept, address);
    const size_t to = kept < size ? size : address + bytes.size();
    if (to > from && !file.write_at(from, now.data() + from, to - from)) {
        return false;
    }
    image = std::move(now);
    return true;
}

} // namespace kalvesta::sim
