// How every export is entered: the one door, so that no export can run without the claim.
// The plain call (no trace, no pause, the library free) is told by the claim's own atomic
// operation and runs the body's plain path, in the export itself; anything else runs its
// checked path in run_checked. A call that finds the library claimed answers 254 at once: no
// exchange, no trace, nothing of the context changed.
// A body is a type with `template <Path path> static int32_t run(...)`; an export written as
// one function, which tests the trace and the pause itself, is entered with run_export_fn.
#pragma once

#include <cstdint>

#include "frame/claim.h"
#include "frame/path.h"
#include "frame/result.h"

namespace kalvesta {

namespace detail {

// Apart from the export, which then holds the plain path alone: the checked body, the
// claim's other forms and the box's guests are for calls that trace or pause anyway.
template <typename Body, typename... Args> [[gnu::noinline]] int32_t run_checked(uint32_t seen, Args... args) noexcept {
    if (claim_from(seen)) {
        const int32_t value = Body::template run<Path::checked>(args...);
        release_claim();
        return value;
    }
    if (guest_of_box()) {
        const BoxGuest guest;
        return Body::template run<Path::checked>(args...);
    }
    return kExchangeFailed;
}

// An export written as one function: the same function on either path.
template <auto fn> struct OneFunction {
    template <Path path, typename... Args> static int32_t run(Args... args) noexcept { return fn(args...); }
};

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
        const int32_t value = Body::template run<Path::plain>(args...);
        if constexpr (kBodyLeavesFlags<Body>) {
            release_plain_claim();
        } else {
            release_claim();
        }
        return value;
    }
    return detail::run_checked<Body>(seen, args...);
}

// The same door for an export written as one function: fn tests the trace and the pause
// where it needs them.
template <auto fn, typename... Args> [[nodiscard]] inline int32_t run_export_fn(Args... args) noexcept {
    return run_export<detail::OneFunction<fn>>(args...);
}

} // namespace kalvesta
