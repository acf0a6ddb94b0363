/*
 * Replaces the program's global operator new and delete with malloc and free, throwing
 * std::bad_alloc for requests that reach a settable threshold.
 */
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {
size_t g_failing_size = 0;
}

namespace kalvesta::testing {
void fail_allocations_from(size_t size) { g_failing_size = size; }
} // namespace kalvesta::testing

void* operator new(size_t size) {
    if (g_failing_size != 0 && size >= g_failing_size) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for a failure.
    if (void* block = std::malloc(size > 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
