#include "frame/alloc.h"

#include <cstdlib>

#include "frame/context.h"

#if defined(KV_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace kalvesta {
namespace {

static_assert(kPayloadSlotBytes == kStagingWords * sizeof(int32_t), "a payload of ten parameter words fits");
static_assert(kReplySlotBytes == 36 + kStageBytes, "a block header and a full sample stage fit");

// Slot memory is aligned as malloc's, so callers cannot tell a slot from the heap.
struct alignas(alignof(std::max_align_t)) SlotMemory {
    uint8_t payload[kPayloadSlotBytes];
    uint8_t reply[kReplySlotBytes];
    uint8_t info_scratch[kInfoScratchSlotBytes];
};

// Zero-initialised data only: loading the library runs no code.
constinit SlotMemory g_memory{};

} // namespace

namespace alloc_state {

constinit Slot g_slots[kAllocSiteCount] = {
    {g_memory.payload, kPayloadSlotBytes, false},
    {g_memory.reply, kReplySlotBytes, false},
    {g_memory.info_scratch, kInfoScratchSlotBytes, false},
    {nullptr, 0, false}, // uart_reply: handed to the host and kept past the call
    {nullptr, 0, false}, // config_file: read once per _WAITBOARDINIT, not worth a slot
};
constinit AllocGate g_gate = nullptr;
constinit size_t g_live_blocks = 0;

} // namespace alloc_state

namespace {

using alloc_state::g_gate;
using alloc_state::g_live_blocks;
using alloc_state::g_slots;
using alloc_state::Slot;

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

Slot& slot_of(AllocSite site) noexcept { return g_slots[static_cast<size_t>(site)]; }

void* take_slot(Slot& slot, size_t size) noexcept {
    slot.held = true;
    // The slot starts poisoned whole: unpoisoning from its aligned start leaves exactly the
    // bytes past the request poisoned, the partial last granule included.
    poison(slot.base, slot.capacity);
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

void* allocate_elsewhere(AllocSite site, size_t size) noexcept {
    if (g_gate != nullptr && !g_gate(site, size)) {
        return nullptr;
    }
    Slot& slot = slot_of(site);
    void* block = nullptr;
    if (slot.base != nullptr && !slot.held && size <= slot.capacity) {
        block = take_slot(slot, size);
    } else {
        block = std::malloc(size == 0 ? 1 : size);
    }
    if (block != nullptr) {
        ++g_live_blocks;
    }
    return block;
}

void release(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    --g_live_blocks;
    for (Slot& slot : g_slots) {
        if (block == slot.base) {
            slot.held = false;
            poison(slot.base, slot.capacity);
            return;
        }
    }
    std::free(block);
}

void set_alloc_gate(AllocGate gate) noexcept { g_gate = gate; }

size_t live_blocks() noexcept { return g_live_blocks; }

} // namespace kalvesta
