/*
 * Turns a result code into a string literal, so the pointer is never null and needs no freeing.
 */
#include "frame/result.h"

namespace kalvesta {

const char* result_name(int32_t code) noexcept {
    switch (code) {
    case kOk: return "KALVESTA_OK";
    case kBadArgument: return "KALVESTA_BAD_ARGUMENT";
    case kNullOrCount: return "KALVESTA_NULL_OR_COUNT";
    case kExchangeFailed: return "KALVESTA_EXCHANGE_FAILED";
    default: return "board status";
    }
}

} // namespace kalvesta
