// Firmware download and logic programming are not done through this library: these
// exports answer at once and exchange nothing with the board.
#include "frame/dispatch.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"

using namespace kalvesta;

namespace {

int32_t download_appli() noexcept {
    trace_banner(BannerStyle::long_form, "DOWNLOAD_APPLI");
    return kOk;
}

int32_t program_epld() noexcept {
    trace_banner(BannerStyle::short_form, "PROGRAM_EPLD");
    return kOk;
}

// Both firmware images count as downloadable.
int32_t is_downloadable() noexcept { return 1; }

} // namespace

KV_EXPORT int32_t KALVESTA_CALL _DOWNLOAD_APPLI(void) { return run_export_fn<&download_appli>(); }
KV_EXPORT int32_t KALVESTA_CALL _PROGRAM_EPLD(void) { return run_export_fn<&program_epld>(); }
// One entry point, exported under two names.
KV_EXPORT int32_t KALVESTA_CALL _IS_APPLI_DOWNLOADABLE(void) { return run_export_fn<&is_downloadable>(); }
// The alias takes its target's attributes too (nothrow, inferred for the target on mingw);
// clang has no `copy` and needs none.
#if __has_attribute(copy)
#define KV_ALIAS_OF(target) __attribute__((alias(#target), copy(target)))
#else
#define KV_ALIAS_OF(target) __attribute__((alias(#target)))
#endif
KV_EXPORT int32_t KALVESTA_CALL _IS_BOOT_DOWNLOADABLE(void) KV_ALIAS_OF(_IS_APPLI_DOWNLOADABLE);
