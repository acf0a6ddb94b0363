// The claim every export takes on entry. One call runs in the library at a time: a call
// that finds the library claimed (by another thread, or by a driver calling back from inside
// an exchange) is refused at once, and nothing waits. The claim lives in the entry word with
// the flags that make a call other than plain, so that one atomic operation both claims the
// library and tells the call which body to run.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/context.h"
#include "platform/platform.h"

namespace kalvesta {

[[nodiscard, gnu::always_inline]] inline std::atomic_ref<uint32_t> entry_word() noexcept {
    return std::atomic_ref<uint32_t>(g_context.entry);
}

[[nodiscard]] inline std::atomic_ref<uintptr_t> box_thread() noexcept {
    return std::atomic_ref<uintptr_t>(g_context.box_thread);
}

// The plain call's claim: the word from nothing set to claimed alone, in one operation.
// False leaves in seen what the word held instead.
[[nodiscard, gnu::always_inline]] inline bool claim_plain(uint32_t& seen) noexcept {
    seen = 0;
    return entry_word().compare_exchange_strong(seen, kEntryClaimed, std::memory_order_acquire,
                                                std::memory_order_relaxed);
}

// Any other claim, from what the word was seen to hold: false when it is claimed already.
[[nodiscard]] inline bool claim_from(uint32_t& seen) noexcept {
    while ((seen & kEntryClaimed) == 0) {
        if (entry_word().compare_exchange_weak(seen, seen | kEntryClaimed, std::memory_order_acquire,
                                               std::memory_order_relaxed)) {
            return true;
        }
    }
    return false;
}

// Only the claim's holder writes the word, so it is given back without a compare-and-exchange:
// the flags stay as the call left them (a _WAITBOARDINIT may have changed them).
[[gnu::always_inline]] inline void release_claim() noexcept {
    const uint32_t now = entry_word().load(std::memory_order_relaxed);
    entry_word().store(now & ~kEntryClaimed, std::memory_order_release);
}

// The same for a call that found the flags clear and cannot have changed them: the word is
// written whole.
[[gnu::always_inline]] inline void release_plain_claim() noexcept { entry_word().store(0, std::memory_order_release); }

// The trace and pause flags as the configuration sets them; the claim is kept as it stands.
inline void set_entry_flags(uint32_t flags) noexcept {
    const uint32_t now = entry_word().load(std::memory_order_relaxed);
    entry_word().store((now & kEntryClaimed) | flags, std::memory_order_relaxed);
}

// While the one-channel rolling read's modal message box is up, its thread runs the box's
// message loop, and with it whatever the host's window procedures call: those calls are the
// host's own, made between two of the read's steps, and run as guests of the claim the read
// holds. Another thread, or a driver called back meanwhile, is still refused.
class BoxUp {
  public:
    BoxUp() noexcept { box_thread().store(platform::current_thread(), std::memory_order_relaxed); }
    ~BoxUp() { box_thread().store(0, std::memory_order_relaxed); }
    BoxUp(const BoxUp&) = delete;
    BoxUp& operator=(const BoxUp&) = delete;
};

// A guest call of the box's thread: for as long as it runs the box counts as down, so that
// a driver that calls back from inside the guest's own exchange is refused.
class BoxGuest {
  public:
    BoxGuest() noexcept { box_thread().store(0, std::memory_order_relaxed); }
    ~BoxGuest() { box_thread().store(platform::current_thread(), std::memory_order_relaxed); }
    BoxGuest(const BoxGuest&) = delete;
    BoxGuest& operator=(const BoxGuest&) = delete;
};

// Whether the claim is held by this thread's rolling read, its message box up.
[[nodiscard]] inline bool guest_of_box() noexcept {
    const uintptr_t shown_by = box_thread().load(std::memory_order_relaxed);
    return shown_by != 0 && shown_by == platform::current_thread();
}

} // namespace kalvesta
