/*
 * Builds test buffers that touch an inaccessible page and checks their content afterwards. The
 * constructor maps whole pages plus one guard page, places the buffer directly against the guard
 * and fills it with the canary; the destructor releases the mapping, so pointers from data() end
 * with the object. A stray access on the guarded side faults at once, while changes inside the
 * buffer are found by canary_intact or holds.
 */
#include "support/guarded_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kalvesta::testing {
namespace {

size_t page_size() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Readable and writable pages, then or before them one page nobody may touch.
uint8_t* map_pages(size_t size) {
#if defined(_WIN32)
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
#endif
}

bool forbid_page(uint8_t* page, size_t size) {
#if defined(_WIN32)
    DWORD old = 0;
    return VirtualProtect(page, size, PAGE_NOACCESS, &old) != 0;
#else
    return mprotect(page, size, PROT_NONE) == 0;
#endif
}

void unmap_pages(uint8_t* base, size_t size) {
#if defined(_WIN32)
    (void)size;
    // MEM_RELEASE demands a size of 0 and frees the whole reservation, so base must be the address
    // VirtualAlloc returned.
    VirtualFree(base, 0, MEM_RELEASE);
#else
    munmap(base, size);
#endif
}

std::string byte_text(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

} // namespace

const char* guard_name(GuardAt at) { return at == GuardAt::end ? "guard_after_end" : "guard_before_start"; }

GuardedBuffer::GuardedBuffer(size_t size, GuardAt at) : size_(size) {
    const size_t page = page_size();
    // Rounds up to whole pages, because protection works by the page. With 4096-byte pages, 100
    // bytes give 4096 usable and a mapping of 8192; a size of 0 gives no usable page, just the
    // guard.
    const size_t usable = (size + page - 1) / page * page;
    mapping_size_ = usable + page;
    mapping_ = map_pages(mapping_size_);
    if (mapping_ == nullptr) {
        // Nothing sensible can follow without the memory; stop here rather than fail later.
        std::fprintf(stderr, "GuardedBuffer: cannot map %zu bytes\n", mapping_size_);
        std::abort();
    }
    uint8_t* guard = at == GuardAt::end ? mapping_ + usable : mapping_;
    if (!forbid_page(guard, page)) {
        std::fprintf(stderr, "GuardedBuffer: cannot protect the guard page\n");
        std::abort();
    }
    // At the end placement, 100 bytes in a 4096-byte page start at offset 3996, so the last byte
    // is next to the guard. The address is then only as aligned as the size allows: an odd size
    // gives an odd address. At the start placement the buffer begins on a page boundary.
    data_ = at == GuardAt::end ? guard - size : guard + page;
    fill_canary();
}

GuardedBuffer::~GuardedBuffer() { unmap_pages(mapping_, mapping_size_); }

void GuardedBuffer::fill_canary() {
    for (size_t i = 0; i < size_; ++i) {
        data_[i] = canary(i);
    }
}

void GuardedBuffer::fill(uint8_t value) { std::fill_n(data_, size_, value); }

void GuardedBuffer::put(size_t offset, std::span<const uint8_t> bytes) {
    // Input that does not fit fails the test and writes nothing, so the buffer keeps its earlier
    // content.
    if (offset + bytes.size() > size_) {
        ADD_FAILURE() << "GuardedBuffer::put past the end";
        return;
    }
    std::copy(bytes.begin(), bytes.end(), data_ + offset);
}

::testing::AssertionResult GuardedBuffer::canary_intact(size_t from, size_t to) const {
    // An end past the buffer is cut to its size, and an empty range counts as intact. The expected
    // value depends on the offset from the start of the buffer, not from the start of the range,
    // so a partial check agrees with fill_canary: offset 9 expects 0xA5 ^ (261 % 251) = 0xAF.
    to = std::min(to, size_);
    size_t changed = 0;
    size_t first = to;
    for (size_t i = from; i < to; ++i) {
        // A byte rewritten with its own canary value cannot be told from an untouched one.
        if (data_[i] != canary(i)) {
            first = std::min(first, i);
            ++changed;
        }
    }
    if (changed == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << changed << " byte(s) of [" << from << ", " << to
                                         << ") changed; the first at offset " << first << " holds "
                                         << byte_text(data_[first]) << " instead of the canary "
                                         << byte_text(canary(first)) << " (buffer of " << size_ << " bytes)";
}

::testing::AssertionResult GuardedBuffer::holds(std::span<const uint8_t> want) const {
    // The sizes must agree before the loop, which reads want at every offset of the buffer.
    if (want.size() != size_) {
        return ::testing::AssertionFailure()
               << "expected an image of " << want.size() << " bytes for a buffer of " << size_;
    }
    size_t differing = 0;
    size_t first = size_;
    for (size_t i = 0; i < size_; ++i) {
        if (data_[i] != want[i]) {
            first = std::min(first, i);
            ++differing;
        }
    }
    // Returning here also keeps data_[first] below within bounds, since first still equals size_
    // when nothing differs.
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differing << " byte(s) differ; the first at offset " << first << " holds "
                                         << byte_text(data_[first]) << ", expected " << byte_text(want[first])
                                         << " (buffer of " << size_ << " bytes)";
}

} // namespace kalvesta::testing
