// The five exports that carry a board through its life. They call the driver's
// lifecycle functions directly and send no command blocks.
#include <cstring>

#include "frame/config.h"
#include "frame/context.h"
#include "frame/dispatch.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "tarvion/driver.h"

using namespace kalvesta;

namespace {

// Gates the other lifecycle calls: appli_start and reset_board go on only while board_found is 1,
// and this is where it becomes 1. A null driver_count or a failed driver load returns before the
// flag is touched, so it keeps its earlier value.
int32_t wait_board_init(uint32_t first, uint32_t second, uint32_t* driver_count) noexcept {
    const uint32_t delay_read = read_configuration();
    if (trace_on()) {
        // Twenty bytes are enough: the longest int, -2147483648, takes 11 characters, and the
        // newline and terminator make 13.
        char delay[20];
        trace_banner(BannerStyle::short_form, "WAITBOARDINIT");
        trace_piece("Kalvesta : Delay :\t");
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
        g_context.board_found = 0;
        return kExchangeFailed;
    }
    trace_piece("Kalvesta : WAITBOARDINIT EnumMeasDrivers OK\n");
    // An enumeration that succeeds but counts no driver is still reported as kExchangeFailed, with
    // the flag cleared.
    if (*driver_count != 0) {
        g_context.board_found = 1;
        return kOk;
    }
    g_context.board_found = 0;
    trace_piece("Kalvesta : WAITBOARDINIT Aucun driver de trouver!!!\n");
    return kExchangeFailed;
}

// Needs a board found by wait_board_init. If the driver refuses to initialise it, the flag is
// cleared, so a retry has to start from wait_board_init again.
int32_t appli_start(uint32_t board, const char* card_kind) noexcept {
    trace_banner(BannerStyle::long_form, "APPLI_START");
    if (card_kind == nullptr) {
        return kNullOrCount;
    }
    if (g_context.board_found != 1) {
        return kExchangeFailed;
    }
    if (InitialiseMeasBoard(board) != 1) {
        g_context.board_found = 0;
        return kExchangeFailed;
    }
    // The match is exact and case-sensitive. "USB" sets usb_card alone, "USB_JOV" sets both flags,
    // and other text clears both. usb_card then selects the reply length in reply_words_for_card.
    const bool usb = std::strcmp(card_kind, "USB") == 0;
    const bool usb_jov = std::strcmp(card_kind, "USB_JOV") == 0;
    g_context.usb_card = (usb || usb_jov) ? 1 : 0;
    g_context.usb_jov_card = usb_jov ? 1 : 0;
    trace_piece((usb || usb_jov) ? "Kalvesta : Carte USB\n" : "Kalvesta : Carte ISA ou autres\n");
    return kOk;
}

int32_t reset_board(uint32_t board) noexcept {
    // Without a found board there is nothing to reset: that is a failure, not a reset.
    if (g_context.board_found != 1) {
        return kExchangeFailed;
    }
    if (ResetMeasBoard(board) == 0) {
        return kExchangeFailed;
    }
    // A second reset, or appli_start, now fails until wait_board_init finds the board again.
    g_context.board_found = 0;
    return kOk;
}

// Makes no driver call: it drops the found flag and reports kOk, even when no board was found.
int32_t close_board() noexcept {
    trace_banner(BannerStyle::short_form, "CLOSEBOARD");
    g_context.board_found = 0;
    return kOk;
}

// Hands back the driver's own return value, not mapped to this library's result codes.
int32_t cleanup_meas() noexcept {
    trace_banner(BannerStyle::short_form, "CLEANUPMEAS");
    return CleanupMeas();
}

} // namespace

KV_EXPORT int32_t KALVESTA_CALL _WAITBOARDINIT(uint32_t first, uint32_t second, uint32_t* driver_count) {
    return run_export_fn<&wait_board_init>(first, second, driver_count);
}
KV_EXPORT int32_t KALVESTA_CALL _APPLI_START(uint32_t board, const char* card_kind) {
    return run_export_fn<&appli_start>(board, card_kind);
}
KV_EXPORT int32_t KALVESTA_CALL _RESETBOARD(uint32_t board) { return run_export_fn<&reset_board>(board); }
KV_EXPORT int32_t KALVESTA_CALL _CLOSEBOARD(void) { return run_export_fn<&close_board>(); }
KV_EXPORT int32_t KALVESTA_CALL _CLEANUPMEAS(void) { return run_export_fn<&cleanup_meas>(); }
