// The library's own result codes, tied to the constants hosts see in kalvesta.h.
// Any other value an export returns is the board's Status_Comm passed through.
#pragma once

#include <cstdint>

#include "kalvesta.h"

namespace kalvesta {

enum Result : int32_t {
    kOk = KALVESTA_OK,
    kBadArgument = KALVESTA_BAD_ARGUMENT,       // bad channel or argument, nothing sent
    kNullOrCount = KALVESTA_NULL_OR_COUNT,      // null pointer, or an element count out of range
    kExchangeFailed = KALVESTA_EXCHANGE_FAILED, // failed exchange, general status, no board, failed lifecycle step
};

static_assert(kOk == 0 && kBadArgument == 250 && kNullOrCount == 253 && kExchangeFailed == 254);

// The constant's name for the library's own codes, "board status" for anything else.
const char* result_name(int32_t code) noexcept;

} // namespace kalvesta
