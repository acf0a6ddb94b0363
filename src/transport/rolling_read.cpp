/*
 * Builds and shows the message box for a rolling element count outside the record's capacity,
 * giving the count, that capacity and the USB card flag.
 */
#include "transport/rolling_read.h"

#include <cstdio>

#include "frame/claim.h"
#include "frame/context.h"
#include "frame/trace.h"
#include "platform/platform.h"

namespace kalvesta {

void report_roll_count(int32_t count) noexcept {
    char message[500];
    std::snprintf(message, sizeof message, "_ROLLING_RESULTATS_V1 nelements = %d, nbufferelts = %d, RG_bUSBCard = %d",
                  count, kRollCapacity, static_cast<int>(g_context.usb_card));
    const BoxUp up;
    platform::message_box(message, "Kalvesta");
}

} // namespace kalvesta
