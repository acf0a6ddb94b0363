/*
 * Gives the two rolling reads their plain callable form: each wraps its arguments in a lambda
 * templated on traced and paced, and run_as_exports_do supplies those flags, which select the
 * instantiation of the read's body.
 */
#include "transport/rolling_reads.h"

#include <cstdio>

#include "frame/claim.h"
#include "frame/context.h"
#include "frame/trace.h"
#include "platform/platform.h"
#include "transport/rolling_read_body.h"

namespace kalvesta {

void report_roll_count(int32_t count) noexcept {
    char message[500];
    // snprintf cuts the text to the buffer and still terminates it.
    std::snprintf(message, sizeof message, "_ROLLING_RESULTATS_V1 nelements = %d, nbufferelts = %d, RG_bUSBCard = %d",
                  count, kRollCapacity, static_cast<int>(g_context.RG_bUSBCard));
    const BoxUp up;
    platform::message_box(message, "Kalvesta");
}

int32_t ReadRollVX(uint32_t board, void* record, uint32_t code) noexcept {
    return run_as_exports_do(
        [=]<bool traced, bool paced>() noexcept { return roll_vx_as<traced, paced>(board, record, code); });
}

// The timeout is the caller's here, whereas ReadRollVX takes none.
int32_t ReadRollV1V2(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms) noexcept {
    return run_as_exports_do([=]<bool traced, bool paced>() noexcept {
        return roll_v1v2_as<traced, paced>(board, record, code, timeout_ms);
    });
}

} // namespace kalvesta
