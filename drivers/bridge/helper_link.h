// The bridge's side of the channel to the 32-bit helper: starting and ending it, and one
// round trip per driver call. Every function is called with the bridge's lock held.
#pragma once

#include <cstdint>
#include <optional>

#include "channel.h"

namespace kalvesta::bridge {

// Starts the helper unless one is running; false (the reason said) when it cannot start
// or cannot load the real driver.
[[nodiscard]] bool start_helper() noexcept;
// Lets the helper end after its CleanupMeas (stopping it when it does not) and closes the channel.
void stop_helper() noexcept;

// Sends the call and waits for its answer at most timeout_ms plus the margin. No answer
// (no helper, a helper that ended or did not answer in time, a call it refused): the
// reason is said once and nothing is returned; a helper that failed so is stopped.
[[nodiscard]] std::optional<CallBlock> round_trip(CallBlock call, uint32_t timeout_ms) noexcept;

// Grows the data area to hold `bytes` (false, said, when it cannot).
[[nodiscard]] bool make_room(uint32_t bytes) noexcept;
// Puts a send's payload in the data area.
[[nodiscard]] bool put_payload(const void* payload, uint32_t bytes) noexcept;
// Puts the host's environment and working directory in the data area; their bytes, or
// nothing (said) when they do not fit.
[[nodiscard]] std::optional<uint32_t> put_surroundings() noexcept;
// Copies a fetch's reply out of the data area.
void take_reply(void* buffer, uint32_t bytes) noexcept;

// The fetch that follows a send may wait as long as the send.
void remember_send_timeout(uint32_t timeout_ms) noexcept;
[[nodiscard]] uint32_t send_timeout() noexcept;

} // namespace kalvesta::bridge
