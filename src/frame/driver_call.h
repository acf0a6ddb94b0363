// Whether the library is inside a send or a fetch of the driver. A driver that calls back
// into an export from there would run an exchange inside an exchange over the one context
// (staging words, sample stage, held serial reply): such a call is refused at the door.
#pragma once

#include "frame/context.h"
#include "frame/result.h"

namespace kalvesta {

// Marks a send or a fetch for as long as it lasts.
class DriverCallScope {
  public:
    DriverCallScope() noexcept { g_context.inside_driver_call = 1; }
    ~DriverCallScope() { g_context.inside_driver_call = 0; }
    DriverCallScope(const DriverCallScope&) = delete;
    DriverCallScope& operator=(const DriverCallScope&) = delete;
};

// Every export asks this first: true means answer 254 at once, with no exchange, no trace
// and nothing of the context changed.
[[nodiscard]] inline bool nested_in_driver_call() noexcept { return g_context.inside_driver_call != 0; }

} // namespace kalvesta
