#include "counting_alloc.h"

#include <cerrno>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define BENCH_NO_COUNTING 1
#endif

namespace kalvesta::bench {
namespace {
// One thread runs the benchmarks: a plain counter does.
uint64_t g_allocations = 0;
} // namespace

#if defined(BENCH_NO_COUNTING)
bool allocations_counted() noexcept { return false; }
#else
bool allocations_counted() noexcept { return true; }
#endif

uint64_t allocations() noexcept { return g_allocations; }

} // namespace kalvesta::bench

#if !defined(BENCH_NO_COUNTING)
// glibc's own entry points, under the names it exports them by.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

// Executables come first in symbol lookup, so libkalvesta.so's calls land here too.
void* malloc(size_t size) {
    ++kalvesta::bench::g_allocations;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    ++kalvesta::bench::g_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    ++kalvesta::bench::g_allocations;
    return __libc_realloc(block, size);
}
// The library's heap blocks are aligned ones.
void* aligned_alloc(size_t alignment, size_t size) {
    ++kalvesta::bench::g_allocations;
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    ++kalvesta::bench::g_allocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
    ++kalvesta::bench::g_allocations;
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}
void free(void* block) { __libc_free(block); }
}

// libstdc++'s operator new already calls malloc; these make the count independent of that.
void* operator new(size_t size) {
    if (void* block = malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
#endif
