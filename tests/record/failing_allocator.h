// This program's own operator new, which fails every request of a given size or more while a
// test asks it to: the code under test is compiled into the program, so its strings and
// vectors are allocated here.
#pragma once

#include <cstddef>

namespace kalvesta::testing {

// Requests of this many bytes or more throw std::bad_alloc; 0: none fail.
void fail_allocations_from(size_t size);

} // namespace kalvesta::testing
