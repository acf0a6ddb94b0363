// Heap allocations made by anything in the process (the library included) since it started.
// The benchmark binary replaces malloc and its kin with counting forwarders to glibc; in a
// sanitizer build the sanitizer owns malloc and nothing is counted.
#pragma once

#include <cstdint>

namespace kalvesta::bench {

[[nodiscard]] bool allocations_counted() noexcept;
[[nodiscard]] uint64_t allocations() noexcept;

} // namespace kalvesta::bench
