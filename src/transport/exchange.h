// The two halves of every exchange with the driver (the send and the fetch), what every read
// does with them, and the trace lines they share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "frame/alloc.h"
#include "frame/context.h"
#include "frame/path.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "kalvesta.h"
#include "platform/platform.h"
#include "tarvion/blocks.h"
#include "tarvion/driver.h"

namespace kalvesta {

using Words = std::span<const int32_t>;

[[gnu::always_inline]] inline MeasBoardCmd make_command(uint32_t cls, uint32_t code, uint32_t timeout_ms,
                                                        uint32_t data_size) noexcept {
    MeasBoardCmd command{};
    command.Class = cls != 0 ? kClassMeasure : kClassSystem;
    command.Code = static_cast<uint8_t>(code & 0xFFU);
    command.Marker = kMarker;
    command.Timeout = timeout_ms;
    command.DataSize = data_size;
    return command;
}

// The configured pause before every driver send and fetch. The plain path was entered with
// no pause configured, and nothing during a call configures one.
template <Path path = Path::checked> [[gnu::always_inline]] inline void pace() noexcept {
    if constexpr (path == Path::checked) {
        if (g_context.pause_ms != 0) {
            platform::sleep_ms(g_context.pause_ms);
        }
    }
}

// Waits the configured pause, then sends. The status block is zeroed first so that a
// driver that leaves it unwritten cannot hand us stale or uninitialised values.
template <Path path = Path::checked>
[[nodiscard, gnu::always_inline]] inline uint8_t send_command(uint32_t board, const MeasBoardCmd& command,
                                                              MeasBoardStatus& status, const void* payload) noexcept {
    status = MeasBoardStatus{};
    pace<path>();
    return SendMeasBoardCmd(board, &command, &status, payload);
}

// Waits the configured pause, then fetches size reply bytes into buffer.
template <Path path = Path::checked>
[[nodiscard, gnu::always_inline]] inline uint8_t fetch_reply(uint32_t board, uint32_t size, void* buffer) noexcept {
    pace<path>();
    return GetMeasBoardResult(board, size, buffer);
}

// Copies words into the staging words, where they stay until the next exchange overwrites
// them. At most ten are staged; returns how many were.
[[gnu::always_inline]] inline size_t stage_words(Words words) noexcept {
    const size_t count = std::min(words.size(), static_cast<size_t>(kMaxWords));
    std::copy_n(words.begin(), count, g_context.staging_words);
    return count;
}

// The opening every measurement exchange shares: the command for the first count staging
// words, sent with those words themselves as its payload (none for no words).
template <Path path>
[[nodiscard, gnu::always_inline]] inline uint8_t send_words(uint32_t board, uint32_t cls, uint32_t code,
                                                            uint32_t timeout_ms, size_t count,
                                                            MeasBoardStatus& status) noexcept {
    const MeasBoardCmd command = make_command(cls, code, timeout_ms, static_cast<uint32_t>(count * sizeof(int32_t)));
    return send_command<path>(board, command, status, count != 0 ? g_context.staging_words : nullptr);
}

// A fetch that wrote into the guard: the guard is made whole again and the line traced.
void note_overrun(uint8_t* block, uint32_t size) noexcept;

// Fetches size bytes into a guarded block: l_GetResult, or 0 when the guard was written.
template <Path path = Path::checked>
[[nodiscard, gnu::always_inline]] inline uint8_t fetch_guarded(uint32_t board, uint32_t size, uint8_t* block) noexcept {
    const uint8_t got = fetch_reply<path>(board, size, block);
    if (!guard_intact(block, size)) {
        note_overrun(block, size);
        return 0;
    }
    return got;
}

// A guarded block of size bytes from site, handed to use(block) for as long as use runs;
// returns what use returns, or 254 when no block could be had (use is then not called). A
// request that fits the free slot of site takes it at once; the heap, a held slot and a
// test's gate are with_allocated_block's. Use is small and taken by value, so that it is
// handed there as it is.
template <AllocSite site, typename Use>
[[gnu::noinline]] int32_t with_allocated_block(uint32_t size, Use use) noexcept {
    const ScopedBuffer block(site, size);
    if (!block.ok()) {
        return kExchangeFailed;
    }
    return use(block.data());
}

template <AllocSite site, typename Use>
[[nodiscard, gnu::always_inline]] inline int32_t with_block(uint32_t size, Use use) noexcept {
    static_assert(is_guarded(site));
    if (alloc_state::slot_open(site, size)) [[likely]] {
        uint8_t* const block = alloc_state::take_open_slot(site, size);
        const int32_t value = use(block);
        alloc_state::give_back_slot(site);
        return value;
    }
    return with_allocated_block<site>(size, use);
}

// The reply of exactly the Received_Data_Size bytes the send announced, fetched into a
// block of that size taken as with_block takes one, and handed to use(bytes, size, got,
// announced). The size travels with the block, and announced is the status as the send left
// it: nothing the driver writes into the status block during the fetch is believed. got is
// l_GetResult, or 0 for a fetch that wrote into the block's guard (traced). Returns what use
// returns, or 254 when no block could be had (nothing is then fetched). Written out rather
// than over with_block, so that with_allocated_reply is handed the board and the status
// themselves. It takes its block as allocate does: from the free slot when the reply fits
// it, else from the heap.
template <Path path, AllocSite site, typename Use>
[[gnu::noinline]] int32_t with_allocated_reply(uint32_t board, const MeasBoardStatus announced, Use use) noexcept {
    const uint32_t size = announced.Received_Data_Size;
    const ScopedBuffer bytes(site, size);
    if (!bytes.ok()) {
        return kExchangeFailed;
    }
    const uint8_t got = fetch_guarded<path>(board, size, bytes.data());
    return use(static_cast<const uint8_t*>(bytes.data()), size, got, announced);
}

template <Path path, AllocSite site = AllocSite::reply, typename Use>
[[nodiscard, gnu::always_inline]] inline int32_t with_reply(uint32_t board, const MeasBoardStatus& status,
                                                            Use use) noexcept {
    // A copy the driver was never given: the fetch cannot change it, so the reply is judged by
    // what the send announced.
    const MeasBoardStatus announced = status;
    // Only the plain path takes the slot here; the checked path leaves it to
    // with_allocated_reply, which takes the free slot too, and so holds one copy of use.
    if constexpr (path == Path::plain) {
        const uint32_t size = announced.Received_Data_Size;
        if (alloc_state::slot_open(site, size)) [[likely]] {
            uint8_t* const bytes = alloc_state::take_open_slot(site, size);
            const uint8_t got = fetch_guarded<path>(board, size, bytes);
            const int32_t value = use(static_cast<const uint8_t*>(bytes), size, got, announced);
            alloc_state::give_back_slot(site);
            return value;
        }
    }
    return with_allocated_reply<path, site>(board, announced, use);
}

inline constexpr const char* kOverrunLine = "Kalvesta : GetMeasBoardResult wrote past the reply: exchange failed\n";

// The replies copied into a caller buffer whose size the library is not told (information
// texts, EEPROM bytes, RAM self-test report, serial reply) are refused beyond this.
[[nodiscard, gnu::always_inline]] inline bool fits_host_reply_buffer(const MeasBoardStatus& status) noexcept {
    return status.Received_Data_Size <= KALVESTA_REPLY_BUFFER_BYTES;
}

// 254 when the general status is set, else the board's Status_Comm.
[[nodiscard, gnu::always_inline]] inline int32_t status_result(const MeasBoardStatus& status) noexcept {
    return status.Status_General != 0 ? kExchangeFailed : static_cast<int32_t>(status.Status_Comm);
}

// The send and fetch lines every read writes share their tail; only the prefix (the
// operation's name and the blanks after its first line feed) differs. Lines go through a
// 500-byte buffer. Each writes nothing while the trace is off; only the checked path calls them.
void write_send_line(const char* prefix, const MeasBoardStatus& status, uint8_t sent) noexcept;
void write_fetch_line(const char* prefix, const MeasBoardStatus& status, uint8_t got) noexcept;

// ReadResults shares this pause line with ReadResultsScope.
inline constexpr const char* kScopePauseLine = "ReadResultsScope GetMeasBoardResult\n         Tempo 10ms";

// The 10 ms pause of a refused or empty read, followed by its pause line.
void pause_after_empty_read(const char* pause_line) noexcept;

} // namespace kalvesta
