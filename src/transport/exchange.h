// The two halves of every exchange with the driver, and the two basic exchanges built on them.
#pragma once

#include <cstdint>
#include <span>

#include "frame/alloc.h"
#include "kalvesta.h"
#include "transport/blocks.h"

namespace kalvesta {

using Words = std::span<const int32_t>;

[[nodiscard]] MeasBoardCmd make_command(uint32_t cls, uint32_t code, uint32_t timeout_ms, uint32_t data_size) noexcept;

// Waits the configured pause, then sends. The status block is zeroed first so that a
// driver that leaves it unwritten cannot hand us stale or uninitialised values.
[[nodiscard]] uint8_t send_command(uint32_t board, const MeasBoardCmd& command, MeasBoardStatus& status,
                                   const void* payload) noexcept;

// Waits the configured pause, then fetches size reply bytes into buffer.
[[nodiscard]] uint8_t fetch_reply(uint32_t board, uint32_t size, void* buffer) noexcept;

// A reply of exactly the Received_Data_Size bytes the send announced, in a buffer of that
// size taken from site. The size travels with the buffer, and status is put back as the send
// left it: nothing the driver writes into the status block during the fetch is believed.
// A fetch that wrote into the buffer's guard counts as failed (got 0) and is traced.
struct FetchedReply {
    ScopedBuffer bytes; // not ok() when no buffer could be had: then nothing was fetched
    uint32_t size = 0;  // the bytes the buffer was made for and the fetch asked for
    uint8_t got = 0;    // l_GetResult; 0 when nothing was fetched or the fetch overran
};
[[nodiscard]] FetchedReply fetch_announced(uint32_t board, MeasBoardStatus& status,
                                           AllocSite site = AllocSite::reply) noexcept;

inline constexpr const char* kOverrunLine = "Kalvesta : GetMeasBoardResult wrote past the reply: exchange failed\n";

// The replies copied into a caller buffer whose size the library is not told (information
// texts, EEPROM bytes, RAM self-test report, serial reply) are refused beyond this.
[[nodiscard]] inline bool fits_host_reply_buffer(const MeasBoardStatus& status) noexcept {
    return status.Received_Data_Size <= KALVESTA_REPLY_BUFFER_BYTES;
}

// 254 when the general status is set, else the board's Status_Comm.
[[nodiscard]] int32_t status_result(const MeasBoardStatus& status) noexcept;

// Copies words into the staging words, where they stay until the next exchange overwrites
// them. At most ten are staged; returns how many were.
size_t stage_words(Words words) noexcept;

// The payload of the first count staging words; empty (null data) for no words, and not
// ok() when it could not be allocated.
[[nodiscard]] ScopedBuffer staged_payload(size_t count) noexcept;

// The send and fetch lines every read writes share their tail; only the prefix (the
// operation's name and the blanks after its first line feed) differs. Lines go through a
// 500-byte buffer.
void trace_send_line(const char* prefix, const MeasBoardStatus& status, uint8_t sent) noexcept;
void trace_fetch_line(const char* prefix, const MeasBoardStatus& status, uint8_t got) noexcept;

// ReadResults shares this pause line with ReadResultsScope.
inline constexpr const char* kScopePauseLine = "ReadResultsScope GetMeasBoardResult\n         Tempo 10ms";

// The 10 ms pause of a refused or empty read, followed by its pause line.
void pause_after_empty_read(const char* pause_line) noexcept;

// A command with parameter words and no reply data.
[[nodiscard]] int32_t WriteCommand(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms,
                                   Words words) noexcept;

// A command whose reply is at most result_words 32-bit words, copied to result.
[[nodiscard]] int32_t ReadResults(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms,
                                  uint32_t result_words, Words words) noexcept;

} // namespace kalvesta
