// Every allocation of the library goes through here, named by its site, so that tests can
// fail any one of them and count them. The sites of an exchange are served from one fixed
// slot each when the request fits and the slot is free: an exchange then costs no heap
// traffic. The serial reply's slot outlives the call that took it (only one serial reply is
// ever held: the next receive or the close gives it back). Anything larger, a second request
// while the slot is held, and the configuration file, go to the heap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "transport/wire_limits.h"

// With the address sanitizer, a slot is poisoned everywhere but the bytes of the request
// that holds it, so an overrun or a use after release is reported as it is for the heap.
// Every request then goes through allocate_general, which does the poisoning.
#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif

namespace kalvesta {

enum class AllocSite : uint8_t {
    payload,      // parameter words or bytes sent with a command
    reply,        // reply bytes fetched from the driver
    info_scratch, // the scratch area handed to the driver by the information query
    uart_reply,   // the serial reply buffer handed to the host
    config_file,  // the configuration file's bytes (POSIX reader)
};

inline constexpr int kAllocSiteCount = 5;

// Every block handed to the driver (payload, reply, information scratch, serial reply) is
// aligned as kBlockAlignment and followed by a guard region of kGuardBytes, so that a driver
// writing past what it was told lands in the guard, never in the context or another buffer.
// The guard's first kCanaryBytes hold a canary that the exchange checks after a fetch.
// kBlockAlignment is what malloc gives any type on x86-64, and a constant rather than
// alignof(std::max_align_t): the i686 MinGW headers make that 8 in some files and 16 in others
// (by which header a file includes first), and the slots must lie where every file says.
inline constexpr size_t kBlockAlignment = 16;
inline constexpr size_t kGuardBytes = 4096;
inline constexpr size_t kCanaryBytes = 8;
inline constexpr uint8_t kCanary[kCanaryBytes] = {0xC7, 0x5A, 0x3E, 0x91, 0x0D, 0xB4, 0x68, 0xF2};
// The same bytes as one word: the check after every fetch is one compare, not a scan.
inline constexpr uint64_t kCanaryWord = std::bit_cast<uint64_t>(kCanary);

[[nodiscard]] constexpr bool is_guarded(AllocSite site) noexcept { return site != AllocSite::config_file; }

// The slots' sizes are transport/wire_limits.h's. A site with 0 has no slot.

[[nodiscard]] size_t slot_bytes(AllocSite site) noexcept;

const char* alloc_site_name(AllocSite site) noexcept;

// Test seam: decides whether an allocation may proceed, for every request and before a slot
// or the heap is chosen. nullptr restores the default.
using AllocGate = bool (*)(AllocSite site, size_t size);
void set_alloc_gate(AllocGate gate) noexcept;

namespace alloc_state {

// Each slot starts on malloc's alignment and carries its guard region behind it.
template <size_t Capacity> struct alignas(kBlockAlignment) SlotBytes {
    uint8_t bytes[Capacity + kGuardBytes];
};

struct SlotMemory {
    SlotBytes<kPayloadSlotBytes> payload;
    SlotBytes<kReplySlotBytes> reply;
    SlotBytes<kInfoScratchBytes> info_scratch;
    SlotBytes<kUartReplySlotBytes> uart_reply;
};

extern SlotMemory g_memory;

struct Slot {
    uint8_t* base; // nullptr: the site has no slot
    size_t capacity;
};

// A site's slot. For a site known where it is compiled, its base and capacity are constants.
constexpr Slot slot_of(AllocSite site) noexcept {
    switch (site) {
    case AllocSite::payload: return {g_memory.payload.bytes, kPayloadSlotBytes};
    case AllocSite::reply: return {g_memory.reply.bytes, kReplySlotBytes};
    case AllocSite::info_scratch: return {g_memory.info_scratch.bytes, kInfoScratchBytes};
    case AllocSite::uart_reply: return {g_memory.uart_reply.bytes, kUartReplySlotBytes};
    case AllocSite::config_file: // read once per _WAITBOARDINIT, not worth a slot
        break;
    }
    return {nullptr, 0};
}

// Per site, indexed by AllocSite: kHeld while its slot is held, kGated while a test's gate
// is installed (every request then goes to allocate_general, which asks the gate). One byte
// for both, so that zero alone says the slot may be taken at once: it is free and nobody
// asks to see the request.
inline constexpr uint8_t kHeld = 1;
inline constexpr uint8_t kGated = 2;
extern uint8_t g_closed[kAllocSiteCount];
extern AllocGate g_gate;

// Whether a request of size bytes from site may take its slot at once, without
// allocate_general. Never under the address sanitizer, where allocate_general poisons and
// unpoisons the slot around each request.
[[nodiscard, gnu::always_inline]] inline bool slot_open(AllocSite site, size_t size) noexcept {
#if defined(KV_ASAN)
    (void)site;
    (void)size;
    return false;
#else
    const Slot slot = slot_of(site);
    return slot.base != nullptr && g_closed[static_cast<size_t>(site)] == 0 && size <= slot.capacity;
#endif
}

// Takes an open slot for size bytes: held, with the canary right after the request. Only
// after slot_open said yes, so base is never null here (the analyser cannot tell: it does
// not carry slot_open's test of the same constant over).
[[nodiscard, gnu::always_inline]] inline uint8_t* take_open_slot(AllocSite site, size_t size) noexcept {
    uint8_t* const base = slot_of(site).base;
    g_closed[static_cast<size_t>(site)] = kHeld;
    // every slot site is guarded
    std::memcpy(base + size, &kCanaryWord, kCanaryBytes); // NOLINT(clang-analyzer-core.NonNullParamChecker)
    return base;
}

[[gnu::always_inline]] inline void give_back_slot(AllocSite site) noexcept {
    g_closed[static_cast<size_t>(site)] &= static_cast<uint8_t>(~kHeld);
}

} // namespace alloc_state

// The general halves: the gate, the heap, a held slot, and every request under the address
// sanitizer (where the canary lies in poisoned memory and is touched only there).
[[nodiscard]] void* allocate_general(AllocSite site, size_t size) noexcept;
#if defined(KV_ASAN)
[[nodiscard]] bool guard_intact_unpoisoned(const uint8_t* block, size_t size) noexcept;
#endif

// Returns nullptr when the memory cannot be had. A zero size still gives a unique,
// releasable block, so callers need no special case for empty replies. The library is
// called from one thread at a time (the claim sees to it), so the slots need no lock. A free
// slot that fits is taken here, so that the exchanges that run most need nothing of
// allocate_general.
[[nodiscard, gnu::always_inline]] inline void* allocate(AllocSite site, size_t size) noexcept {
    if (alloc_state::slot_open(site, size)) {
        return alloc_state::take_open_slot(site, size);
    }
    return allocate_general(site, size);
}

void release(void* block) noexcept;

// release, for a block known to come from site: its own slot is given back here, without
// release's search for the slot a block is from. A null block (nothing was allocated, or it
// was handed on) is released as release does it.
[[gnu::always_inline]] inline void release_from(AllocSite site, void* block) noexcept {
#if defined(KV_ASAN)
    (void)site;
#else
    if (block == nullptr) {
        return;
    }
    if (block == alloc_state::slot_of(site).base) {
        alloc_state::give_back_slot(site);
        return;
    }
#endif
    release(block);
}

// Whether the canary right after the first size bytes of a guarded block is as allocate left
// it.
[[nodiscard, gnu::always_inline]] inline bool guard_intact(const uint8_t* block, size_t size) noexcept {
#if defined(KV_ASAN)
    return guard_intact_unpoisoned(block, size);
#else
    uint64_t canary;
    std::memcpy(&canary, block + size, kCanaryBytes);
    return canary == kCanaryWord;
#endif
}
void restore_guard(uint8_t* block, size_t size) noexcept;

// Test seam: blocks handed out and not yet released, slots and heap alike.
[[nodiscard]] size_t live_blocks() noexcept;

// Owns one allocation for the length of a scope.
class ScopedBuffer {
  public:
    ScopedBuffer() noexcept = default;
    ScopedBuffer(AllocSite site, size_t size) noexcept
        : data_(static_cast<uint8_t*>(allocate(site, size))), site_(site) {}
    ~ScopedBuffer() { release_from(site_, data_); }
    ScopedBuffer(ScopedBuffer&& other) noexcept : site_(other.site_) { data_ = other.take(); }
    ScopedBuffer(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(ScopedBuffer&&) = delete;

    [[nodiscard]] bool ok() const noexcept { return data_ != nullptr; }
    [[nodiscard]] uint8_t* data() const noexcept { return data_; }
    // Hands the block over to the caller, who releases it with release().
    [[nodiscard]] uint8_t* take() noexcept {
        uint8_t* block = data_;
        data_ = nullptr;
        return block;
    }

  private:
    uint8_t* data_ = nullptr;
    AllocSite site_ = AllocSite::payload;
};

} // namespace kalvesta
