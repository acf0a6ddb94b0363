// The five exports that carry a board through its life. They call the driver's
// lifecycle functions directly and send no command blocks.
#include <cstring>

#include "frame/config.h"
#include "frame/context.h"
#include "frame/driver_call.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/driver.h"

using namespace kalvesta;

// The configuration is read before driver_count is checked, so even a call refused for a null
// pointer has renewed the trace and the pause. That refusal and a failed load leave the
// board-found flag as it was; once enumeration has run, its outcome decides the flag.
KV_EXPORT int32_t KALVESTA_CALL _WAITBOARDINIT(uint32_t first, uint32_t second, uint32_t* driver_count) {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    const uint32_t delay_read = read_configuration();
    if (trace_on()) {
        char delay[20];
        trace_banner(BannerStyle::short_form, "WAITBOARDINIT");
        trace_piece("Kalvesta : Delay :\t");
        // Printed signed, so a delay read as 4294967295 shows as -1, although the pause in force
        // is then 0.
        trace_format(delay, sizeof delay, "%d\n", static_cast<int>(delay_read));
    }
    if (driver_count == nullptr) {
        return kNullOrCount;
    }
    if (LoadMeasDrivers() == 0) {
        return kExchangeFailed;
    }
    if (EnumMeasDrivers(first, second, driver_count) != 1) {
        trace_piece("Kalvesta : WAITBOARDINIT EnumMeasDrivers KO!!!!!!!!!!!!\n");
        g_context.RG_bBoardFound = 0;
        return kExchangeFailed;
    }
    trace_piece("Kalvesta : WAITBOARDINIT EnumMeasDrivers OK\n");
    // An enumeration that succeeds but counts no driver is still a failure to the host.
    if (*driver_count != 0) {
        g_context.RG_bBoardFound = 1;
        return kOk;
    }
    g_context.RG_bBoardFound = 0;
    trace_piece("Kalvesta : WAITBOARDINIT Aucun driver de trouver!!!\n");
    return kExchangeFailed;
}

// Needs the board-found flag that _WAITBOARDINIT sets. A failed start clears it, so the host must
// enumerate again before another try.
KV_EXPORT int32_t KALVESTA_CALL _APPLI_START(uint32_t board, const char* card_kind) {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    trace_banner(BannerStyle::long_form, "APPLI_START");
    if (card_kind == nullptr) {
        return kNullOrCount;
    }
    if (g_context.RG_bBoardFound != 1) {
        return kExchangeFailed;
    }
    if (InitialiseMeasBoard(board) != 1) {
        g_context.RG_bBoardFound = 0;
        return kExchangeFailed;
    }
    // Exact, case-sensitive matches: "USB_JOV" sets both flags, "USB" the first alone, and "usb"
    // neither.
    const bool usb = std::strcmp(card_kind, "USB") == 0;
    const bool usb_jov = std::strcmp(card_kind, "USB_JOV") == 0;
    g_context.RG_bUSBCard = (usb || usb_jov) ? 1 : 0;
    g_context.RG_bUSBJovCard = usb_jov ? 1 : 0;
    trace_piece((usb || usb_jov) ? "Kalvesta : Carte USB\n" : "Kalvesta : Carte ISA ou autres\n");
    return kOk;
}

// A successful reset clears the board-found flag, so _WAITBOARDINIT must come before the next
// start; a failed one keeps it, and the reset can be tried again.
KV_EXPORT int32_t KALVESTA_CALL _RESETBOARD(uint32_t board) {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    // Without a found board there is nothing to reset: that is a failure, not a reset.
    if (g_context.RG_bBoardFound != 1) {
        return kExchangeFailed;
    }
    if (ResetMeasBoard(board) == 0) {
        return kExchangeFailed;
    }
    g_context.RG_bBoardFound = 0;
    return kOk;
}

// Calls no driver function: it clears the board-found flag and leaves the card flags as the last
// start set them.
KV_EXPORT int32_t KALVESTA_CALL _CLOSEBOARD(void) {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    trace_banner(BannerStyle::short_form, "CLOSEBOARD");
    g_context.RG_bBoardFound = 0;
    return kOk;
}

// The driver's own result goes back unmapped, and the board-found flag is not touched.
KV_EXPORT int32_t KALVESTA_CALL _CLEANUPMEAS(void) {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    trace_banner(BannerStyle::short_form, "CLEANUPMEAS");
    return CleanupMeas();
}
