// The recorder's state for the process: the real driver it forwards to and the recording it
// appends to.
#pragma once

#include <chrono>
#include <cstdint>

#include "driver_calls.h"
#include "recording.h"

namespace kalvesta::recorder {

using drivers::DriverCall;
using drivers::RecordedCall;

// The real driver's functions, loaded at the first call; null when it cannot be reached (the
// reason has been said).
[[nodiscard]] const drivers::DriverCalls* real_driver() noexcept;

// One call as it is made: the clock starts at construction, and commit() appends the line.
class CallRecord {
  public:
    explicit CallRecord(DriverCall call);
    RecordedCall& fields() { return call_; }
    // Copies what the call was given or answered into the line. A copy that fails (no memory
    // for a reply's bytes) never reaches the host: it ends the recording at commit().
    template <typename Fill> void note(Fill&& fill) noexcept {
        try {
            fill(call_);
        } catch (...) {
            lost_ = true;
        }
    }
    // Stops the clock, notes the result and appends the line (when recording goes on).
    uint8_t commit(uint8_t result) noexcept;

  private:
    RecordedCall call_;
    std::chrono::steady_clock::time_point begun_;
    bool lost_ = false;
};

} // namespace kalvesta::recorder
