// Firmware download and logic programming are not done through this library: these
// exports answer at once and exchange nothing with the board.
#include "frame/driver_call.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"

using namespace kalvesta;

KV_EXPORT int32_t KALVESTA_CALL _DOWNLOAD_APPLI(void) {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    trace_banner(BannerStyle::long_form, "DOWNLOAD_APPLI");
    return kOk;
}

KV_EXPORT int32_t KALVESTA_CALL _PROGRAM_EPLD(void) {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    trace_banner(BannerStyle::short_form, "PROGRAM_EPLD");
    return kOk;
}

// Both firmware images count as downloadable: one entry point, exported under two names.
KV_EXPORT int32_t KALVESTA_CALL _IS_APPLI_DOWNLOADABLE(void) { return nested_in_driver_call() ? kExchangeFailed : 1; }
// The alias takes its target's attributes too (nothrow, inferred for the target on mingw);
// clang has no `copy` and needs none.
#if __has_attribute(copy)
#define KV_ALIAS_OF(target) __attribute__((alias(#target), copy(target)))
#else
#define KV_ALIAS_OF(target) __attribute__((alias(#target)))
#endif
KV_EXPORT int32_t KALVESTA_CALL _IS_BOOT_DOWNLOADABLE(void) KV_ALIAS_OF(_IS_APPLI_DOWNLOADABLE);
