// What must hold after every call of the exports target, whatever the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "call_input.h"

namespace kalvesta::fuzzing {

// The five exports that call the driver's lifecycle functions and send no command.
[[nodiscard]] bool is_lifecycle(size_t index) noexcept;

// The context fields a call may change only in its own export.
struct ContextView {
    uint8_t debug;
    uint8_t usb;
    uint8_t usb_jov;
    const uint8_t* uart_reply;
};
[[nodiscard]] ContextView context_view() noexcept;

struct CallRecord {
    const PreparedCall& call;
    int position; // in the input's sequence
    int32_t result;
    uint32_t boxes;  // message boxes shown during the call
    uint32_t pieces; // trace pieces written during the call
    ContextView before;
    uint8_t cleanup_result; // what the driver's CleanupMeas answered
};

// Fails (and aborts) on the first broken expectation.
void check_call(const CallRecord& record);

} // namespace kalvesta::fuzzing
