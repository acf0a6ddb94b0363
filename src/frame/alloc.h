// Every allocation of the library goes through here, named by its site, so that tests can
// fail any one of them and count them. The short-lived sites of an exchange are served from
// one fixed slot each when the request fits and the slot is free: an exchange then costs no
// heap traffic. Anything larger, a second request while the slot is held, and the sites whose
// blocks outlive a call, go to the heap.
#pragma once

#include <cstddef>
#include <cstdint>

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
// aligned as alignof(std::max_align_t) and followed by a guard region of kGuardBytes, so that
// a driver writing past what it was told lands in the guard, never in the context or another
// buffer. The guard's first kCanaryBytes hold a canary that the exchange checks after a fetch.
inline constexpr size_t kGuardBytes = 4096;
inline constexpr size_t kCanaryBytes = 8;

[[nodiscard]] constexpr bool is_guarded(AllocSite site) noexcept { return site != AllocSite::config_file; }

// Fixed slot sizes. Ten parameter words; a block header and a full sample stage; the
// information query's scratch area. A site with 0 has no slot.
inline constexpr size_t kPayloadSlotBytes = 40;
inline constexpr size_t kReplySlotBytes = 36 + 4000;
inline constexpr size_t kInfoScratchSlotBytes = 200;

[[nodiscard]] size_t slot_bytes(AllocSite site) noexcept;

const char* alloc_site_name(AllocSite site) noexcept;

// Returns nullptr when the memory cannot be had. A zero size still gives a unique,
// releasable block, so callers need no special case for empty replies. The library is
// called from one thread at a time, so the slots need no lock.
[[nodiscard]] void* allocate(AllocSite site, size_t size) noexcept;
void release(void* block) noexcept;

// Whether the canary right after the first size bytes of a guarded block is as allocate left
// it. Two loads and a compare: no scan.
[[nodiscard]] bool guard_intact(const uint8_t* block, size_t size) noexcept;
void restore_guard(uint8_t* block, size_t size) noexcept;

// Test seam: decides whether an allocation may proceed, for every request and before a slot
// or the heap is chosen. nullptr restores the default.
using AllocGate = bool (*)(AllocSite site, size_t size);
void set_alloc_gate(AllocGate gate) noexcept;

// Test seam: blocks handed out and not yet released, slots and heap alike.
[[nodiscard]] size_t live_blocks() noexcept;

// Owns one allocation for the length of a scope.
class ScopedBuffer {
  public:
    ScopedBuffer() noexcept = default;
    ScopedBuffer(AllocSite site, size_t size) noexcept : data_(static_cast<uint8_t*>(allocate(site, size))) {}
    ~ScopedBuffer() { release(data_); }
    ScopedBuffer(ScopedBuffer&& other) noexcept : data_(other.take()) {}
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
};

} // namespace kalvesta
