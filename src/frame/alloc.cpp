#include "frame/alloc.h"

#include <cstdint>
#include <cstdlib>

#include "frame/context.h"

#if defined(KV_ASAN)
#include <sanitizer/asan_interface.h>
#define KV_NO_ASAN __attribute__((no_sanitize("address")))
#else
#define KV_NO_ASAN
#endif
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace kalvesta {
namespace {

constexpr size_t kAlignment = kBlockAlignment;
static_assert(kAlignment >= alignof(std::max_align_t), "a block holds any type");

} // namespace

namespace alloc_state {

// Zero-initialised data only: loading the library runs no code.
constinit SlotMemory g_memory{};
constinit uint8_t g_closed[kAllocSiteCount] = {};
constinit AllocGate g_gate = nullptr;

} // namespace alloc_state

namespace {

constinit size_t g_heap_blocks = 0; // blocks from the heap not yet released

using alloc_state::g_closed;
using alloc_state::g_gate;
using alloc_state::kGated;
using alloc_state::kHeld;
using alloc_state::Slot;
using alloc_state::slot_of;

void poison(const uint8_t* base, size_t size) noexcept {
#if defined(KV_ASAN)
    ASAN_POISON_MEMORY_REGION(base, size);
#else
    (void)base;
    (void)size;
#endif
}

void unpoison(const uint8_t* base, size_t size) noexcept {
#if defined(KV_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(base, size);
#else
    (void)base;
    (void)size;
#endif
}

// The canary lies in a slot's poisoned guard: the library touches it only here.
KV_NO_ASAN void write_canary(uint8_t* at) noexcept {
    for (size_t i = 0; i < kCanaryBytes; ++i) {
        at[i] = kCanary[i];
    }
}

// The heap's blocks are aligned as a slot is, on every target (the 32-bit Windows heap
// aligns only to 8).
void* heap_allocate(size_t size) noexcept {
#if defined(_WIN32)
    return _aligned_malloc(size, kAlignment);
#else
    return std::aligned_alloc(kAlignment, (size + kAlignment - 1) / kAlignment * kAlignment);
#endif
}

void heap_release(void* block) noexcept {
#if defined(_WIN32)
    _aligned_free(block);
#else
    std::free(block);
#endif
}

void* take_slot(AllocSite site, const Slot& slot, size_t size) noexcept {
    g_closed[static_cast<size_t>(site)] |= kHeld;
    // The slot starts poisoned whole: unpoisoning from its aligned start leaves exactly the
    // bytes past the request poisoned, the partial last granule included.
    poison(slot.base, slot.capacity + kGuardBytes);
    unpoison(slot.base, size);
    return slot.base;
}

} // namespace

size_t slot_bytes(AllocSite site) noexcept { return slot_of(site).capacity; }

const char* alloc_site_name(AllocSite site) noexcept {
    switch (site) {
    case AllocSite::payload: return "payload";
    case AllocSite::reply: return "reply";
    case AllocSite::info_scratch: return "info_scratch";
    case AllocSite::uart_reply: return "uart_reply";
    case AllocSite::config_file: return "config_file";
    }
    return "unknown";
}

void* allocate_general(AllocSite site, size_t size) noexcept {
    if (g_gate != nullptr && !g_gate(site, size)) {
        return nullptr;
    }
    const Slot slot = slot_of(site);
    void* block = nullptr;
    const size_t guard = is_guarded(site) ? kGuardBytes : 0;
    if (slot.base != nullptr && (g_closed[static_cast<size_t>(site)] & kHeld) == 0 && size <= slot.capacity) {
        block = take_slot(site, slot, size);
    } else if (size <= static_cast<size_t>(PTRDIFF_MAX) - guard - kAlignment) { // no object is larger
        block = heap_allocate(size + guard == 0 ? 1 : size + guard);
        if (block != nullptr) {
            ++g_heap_blocks;
        }
    }
    if (block == nullptr) {
        return nullptr;
    }
    if (guard != 0) {
        write_canary(static_cast<uint8_t*>(block) + size);
    }
    return block;
}

void release(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    for (size_t i = 0; i < kAllocSiteCount; ++i) {
        const Slot slot = slot_of(static_cast<AllocSite>(i));
        if (block == slot.base) {
            g_closed[i] &= static_cast<uint8_t>(~kHeld);
            poison(slot.base, slot.capacity + kGuardBytes);
            return;
        }
    }
    --g_heap_blocks;
    heap_release(block);
}

#if defined(KV_ASAN)
KV_NO_ASAN bool guard_intact_unpoisoned(const uint8_t* block, size_t size) noexcept {
    const uint8_t* canary = block + size;
    uint8_t differs = 0;
    for (size_t i = 0; i < kCanaryBytes; ++i) {
        differs |= static_cast<uint8_t>(canary[i] ^ kCanary[i]);
    }
    return differs == 0;
}
#endif

void restore_guard(uint8_t* block, size_t size) noexcept { write_canary(block + size); }

void set_alloc_gate(AllocGate gate) noexcept {
    g_gate = gate;
    for (uint8_t& closed : g_closed) {
        closed = static_cast<uint8_t>(gate != nullptr ? closed | kGated : closed & ~kGated);
    }
}

// A held slot is a live block: the slots need no count of their own.
size_t live_blocks() noexcept {
    size_t held = 0;
    for (const uint8_t closed : g_closed) {
        held += (closed & kHeld) != 0 ? 1 : 0;
    }
    return g_heap_blocks + held;
}

} // namespace kalvesta
