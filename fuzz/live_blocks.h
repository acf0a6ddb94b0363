// The blocks the library holds right now, seen from outside the allocator: every allocation
// and release of the library is routed through here by the linker (--wrap), so the
// fuzz target can tell after each call what it left allocated.
#pragma once

#include <cstddef>

namespace kalvesta::fuzzing {

// Requests above this fail, as the allocator's gate decides: a huge Received_Data_Size
// becomes a failed allocation instead of an attempt at gigabytes.
inline constexpr size_t kAllocCap = 16384;

void install_alloc_cap() noexcept;

[[nodiscard]] size_t live_block_count() noexcept;
[[nodiscard]] bool is_live(const void* block) noexcept;

} // namespace kalvesta::fuzzing
