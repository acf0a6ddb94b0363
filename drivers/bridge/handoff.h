// How each side of the bridge's channel hands over a call (or its answer) and waits for the
// other's: the sequence word is stored once everything it publishes is written, and the
// waiting side polls that word for a moment before it sleeps on its event. A call answered
// while both sides poll crosses as a few cache lines, with no system call on either side;
// a wake through an event costs a system call on each (under Wine, several requests to
// the wineserver and a wake-up through it). A side idle past the moment sleeps and costs
// no CPU.
//
// No wakeup is lost: a waiter about to sleep sets its asleep flag, then looks at the word
// once more; a publisher stores the word, then looks at the flag. All four accesses are
// sequentially consistent, so at least one side sees the other's store: the waiter finds
// the word and does not sleep, or the publisher finds the flag and signals. A signal may
// so be sent to a wait that has found its word without it; it stays set in the
// (auto-reset) event and ends the next wait early, which looks at its word and goes back
// to waiting.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace kalvesta::bridge {

// How long a side polls before it sleeps: enough for a driver call that answers at once
// and for the host's next call after it, little enough for a side with nothing to do.
inline constexpr LONGLONG kPollMicroseconds = 50;
// Polls between two readings of the clock (a pause each, some 10 to 150 cycles).
inline constexpr int kPollsPerClockReading = 64;

// The polling bound in performance-counter ticks; none on a single processor, where the
// other side cannot run while this one polls.
inline LONGLONG poll_ticks() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return system.dwNumberOfProcessors > 1 ? frequency.QuadPart * kPollMicroseconds / 1000000 : 0;
}

// Polls `arrived` for `bound` ticks; true as soon as it holds.
template <typename Arrived> bool poll(const Arrived& arrived, LONGLONG bound) {
    if (bound == 0) {
        return arrived();
    }
    for (int i = 0; i < kPollsPerClockReading; ++i) {
        if (arrived()) {
            return true;
        }
        YieldProcessor();
    }
    LARGE_INTEGER began;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&began);
    do {
        for (int i = 0; i < kPollsPerClockReading; ++i) {
            if (arrived()) {
                return true;
            }
            YieldProcessor();
        }
        QueryPerformanceCounter(&now);
    } while (now.QuadPart - began.QuadPart < bound);
    return arrived();
}

// Milliseconds left before `deadline` (GetTickCount64's), INFINITE for no deadline.
inline DWORD left_ms(ULONGLONG deadline) {
    if (deadline == 0) {
        return INFINITE;
    }
    const ULONGLONG now = GetTickCount64();
    return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
}

// Waits until `arrived` holds (its loads sequentially consistent): polls for `bound`
// (poll_ticks'), then sleeps on `events` with `asleep` set. events[0] is the other side's
// signal; a later one (a process) ends the wait when it is signalled without `arrived`.
// WAIT_OBJECT_0 once `arrived` holds; else what ended the wait (WAIT_TIMEOUT after
// limit_ms, which INFINITE makes unbounded).
template <typename Arrived>
DWORD await(const Arrived& arrived, LONGLONG bound, std::atomic<uint32_t>& asleep, const HANDLE* events, DWORD count,
            DWORD limit_ms) {
    const ULONGLONG deadline = limit_ms == INFINITE ? 0 : GetTickCount64() + limit_ms;
    for (;;) {
        if (poll(arrived, bound)) {
            return WAIT_OBJECT_0;
        }
        asleep.store(1);
        const DWORD woke = arrived() ? WAIT_OBJECT_0 : WaitForMultipleObjects(count, events, FALSE, left_ms(deadline));
        asleep.store(0, std::memory_order_relaxed);
        if (arrived()) {
            return WAIT_OBJECT_0;
        }
        if (woke != WAIT_OBJECT_0) {
            return woke;
        }
        // A signal for an earlier wait: back to waiting, within the same deadline.
    }
}

// Stores `sequence` in `word`, after everything written before it, and signals the other
// side when it sleeps.
inline void publish(std::atomic<uint32_t>& word, uint32_t sequence, const std::atomic<uint32_t>& asleep,
                    HANDLE signal) {
    word.store(sequence);
    if (asleep.load() != 0) {
        SetEvent(signal);
    }
}

} // namespace kalvesta::bridge
