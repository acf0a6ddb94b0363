// How an export that exchanges with the driver is entered. The plain call (no trace, not
// from inside the driver, no pause) is tested as one word and runs the body's untraced,
// unpaced instance inline, with none of their tests; anything else runs out of line.
// A body is a type with `template <bool traced, bool paced> static int32_t run(...)`.
#pragma once

#include <cstdint>

#include "frame/context.h"
#include "frame/driver_call.h"
#include "frame/result.h"
#include "frame/trace.h"

namespace kalvesta {

namespace detail {

template <typename Body, typename... Args> [[gnu::noinline]] int32_t run_unusual(Args... args) noexcept {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    if (trace_on()) {
        return Body::template run<true, true>(args...);
    }
    return Body::template run<false, true>(args...);
}

} // namespace detail

template <typename Body, typename... Args> [[nodiscard]] inline int32_t run_export(Args... args) noexcept {
    if (exchange_is_plain()) [[likely]] {
        return Body::template run<false, false>(args...);
    }
    return detail::run_unusual<Body>(args...);
}

} // namespace kalvesta
