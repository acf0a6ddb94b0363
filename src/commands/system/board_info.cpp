// Firmware information: three exports over one query.
#include "commands/system/board_info.h"

#include "commands/system/system_exchange.h"
#include "frame/dispatch.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"

namespace kalvesta {

// The reply is the library's own buffer, never the caller's text (restrict).
void write_info_text(char* __restrict text, const uint8_t* __restrict reply, uint32_t size) noexcept {
    // Without this exit, size - 1 below would wrap to 4294967295 and the last write would land far
    // outside text.
    if (size == 0) {
        text[0] = '\0';
        return;
    }
    // Stops one byte early, so the closing NUL never becomes a slash: the four bytes A, NUL, B,
    // NUL give "A/B". Size 1 skips the loop.
    for (uint32_t i = 0; i + 1 < size; ++i) {
        text[i] = reply[i] == 0 ? '/' : static_cast<char>(reply[i]);
    }
    // Overwrites the last place whatever the reply held there, so the text is terminated even if
    // the reply was not.
    text[size - 1] = '\0';
}

} // namespace kalvesta

using namespace kalvesta;

namespace {

// One of the three exports, as run_export enters it.
template <const char* name, uint8_t code> struct InfoExport {
    static constexpr bool kLeavesFlags = true;
    template <Path path> [[gnu::always_inline]] static int32_t run(uint32_t board, char* text) noexcept {
        if constexpr (path == Path::checked) {
            trace_banner(BannerStyle::long_form, name);
        }
        return read_board_info<path>(board, text, code);
    }
};

// Named arrays, because a string literal cannot be a template argument.
constexpr char kInfoBoot[] = "INFO_BOOT";
constexpr char kInfoAppli[] = "INFO_APPLI";
constexpr char kInfoAppliEncours[] = "INFO_APPLI_ENCOURS";

} // namespace

// The caller's buffer must hold as many bytes as the reply, and at least one for an empty reply.
KV_EXPORT int32_t KALVESTA_CALL _INFO_BOOT(uint32_t board, char* text) {
    return run_export<InfoExport<kInfoBoot, kInfoBootCode>>(board, text);
}
KV_EXPORT int32_t KALVESTA_CALL _INFO_APPLI(uint32_t board, char* text) {
    return run_export<InfoExport<kInfoAppli, kInfoAppliCode>>(board, text);
}
KV_EXPORT int32_t KALVESTA_CALL _INFO_APPLI_ENCOURS(uint32_t board, char* text) {
    return run_export<InfoExport<kInfoAppliEncours, kInfoAppliEncoursCode>>(board, text);
}
