// Which of the two paths a call's body runs, decided once, on entry, by the claim (frame/dispatch.h).
#pragma once

#include <cstdint>

namespace kalvesta {

enum class Path : uint8_t {
    // The claim found the trace off and no pause configured, and nothing during the call can
    // change either: the body is compiled without their tests.
    plain,
    // Anything else (the trace on, a pause configured, a guest of the message box): the body
    // tests the trace before each piece and pauses before each driver call where configured.
    checked,
};

} // namespace kalvesta
