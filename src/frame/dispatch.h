// How every export is entered: the one door, so that no export can run without the claim.
// The plain call (no trace, no pause, the library free) is told by the claim's own atomic
// operation and runs the body's untraced, unpaced instance inline, with none of their tests;
// anything else runs out of line. A call that finds the library claimed answers 254 at once:
// no exchange, no trace, nothing of the context changed.
// A body is a type with `template <bool traced, bool paced> static int32_t run(...)`; an
// export written as one function that tests the trace and the pause itself is entered with
// run_export_fn.
#pragma once

#include <cstdint>

#include "frame/claim.h"
#include "frame/result.h"

namespace kalvesta {

namespace detail {

template <typename Body> inline constexpr bool kOneBody = false;

// The body of a call that is not plain, the claim taken or a guest of the box.
template <typename Body, typename... Args> inline int32_t run_flagged(uint32_t flags, Args... args) noexcept {
    if constexpr (kOneBody<Body>) {
        return Body::template run<false, true>(args...);
    } else {
        if ((flags & kEntryTrace) != 0) {
            return Body::template run<true, true>(args...);
        }
        return Body::template run<false, true>(args...);
    }
}

template <typename Body, typename... Args> [[gnu::noinline]] int32_t run_unusual(uint32_t seen, Args... args) noexcept {
    if (claim_from(seen)) {
        const int32_t value = run_flagged<Body>(seen, args...);
        release_claim();
        return value;
    }
    if (guest_of_box()) {
        const BoxGuest guest;
        return run_flagged<Body>(seen, args...);
    }
    return kExchangeFailed;
}

template <auto fn> struct OneBody {
    template <bool traced, bool paced, typename... Args> static int32_t run(Args... args) noexcept {
        return fn(args...);
    }
};
template <auto fn> inline constexpr bool kOneBody<OneBody<fn>> = true;

} // namespace detail

// A body declares `static constexpr bool kLeavesFlags = true` when it can change neither the
// trace nor the pause flag: it does not read the configuration, and it shows no message box
// (whose thread's guests might). Its plain call then gives the claim back by storing zero.
template <typename Body> inline constexpr bool kBodyLeavesFlags = false;
template <typename Body>
requires requires { Body::kLeavesFlags; }
inline constexpr bool kBodyLeavesFlags<Body> = Body::kLeavesFlags;

template <typename Body, typename... Args>
[[nodiscard, gnu::always_inline]] inline int32_t run_export(Args... args) noexcept {
    uint32_t seen;
    if (claim_plain(seen)) [[likely]] {
        const int32_t value = Body::template run<false, false>(args...);
        if constexpr (kBodyLeavesFlags<Body>) {
            release_plain_claim();
        } else {
            release_claim();
        }
        return value;
    }
    return detail::run_unusual<Body>(seen, args...);
}

// The same door for an export written as one function: fn tests the trace and the pause
// where it needs them.
template <auto fn, typename... Args> [[nodiscard]] inline int32_t run_export_fn(Args... args) noexcept {
    return run_export<detail::OneBody<fn>>(args...);
}

} // namespace kalvesta
