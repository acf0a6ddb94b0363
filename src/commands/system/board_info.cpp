// Firmware information: three exports over one query.
#include "commands/system/board_info.h"

#include "commands/system/system_exchange.h"
#include "frame/dispatch.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/wire_limits.h"

namespace kalvesta {
namespace {

// The three information queries share one timeout.
constexpr uint32_t kInfoTimeoutMs = table::INFO_BOOT.timeout_ms;
static_assert(table::INFO_APPLI.timeout_ms == kInfoTimeoutMs && table::INFO_APPLI_ENCOURS.timeout_ms == kInfoTimeoutMs);

// The board separates its fields by NUL bytes and ends the text with one: the fields arrive
// joined by '/', and the text takes exactly as many bytes as the reply.
// The reply is the library's own buffer, never the caller's text: restrict spares the loop a test
// for overlap.
void write_info_text(char* __restrict text, const uint8_t* __restrict reply, uint32_t size) noexcept {
    if (size == 0) {
        text[0] = '\0';
        return;
    }
    for (uint32_t i = 0; i + 1 < size; ++i) {
        text[i] = reply[i] == 0 ? '/' : static_cast<char>(reply[i]);
    }
    text[size - 1] = '\0';
}

} // namespace

template <bool paced>
[[gnu::always_inline]] inline int32_t read_board_info(uint32_t board, char* text, uint8_t code) noexcept {
    if (text == nullptr) {
        return kNullOrCount;
    }
    MeasBoardStatus status;
    // l_SendResult, or 254 when no scratch area could be had: a refused send all the same.
    const int32_t sent = with_block<AllocSite::info_scratch>(
        kInfoScratchBytes, [board, code, &status](uint8_t* scratch) noexcept -> int32_t {
            return send_system<paced>(board, code, kInfoTimeoutMs, scratch, 0, status);
        });
    if (sent != 1 || !fits_host_reply_buffer(status)) {
        return kExchangeFailed;
    }
    return with_reply<paced>(
        board, status,
        [=](const uint8_t* bytes, uint32_t size, uint8_t got, const MeasBoardStatus& announced) noexcept -> int32_t {
            if (got != 1) {
                return kExchangeFailed;
            }
            write_info_text(text, bytes, size);
            // A text that came with another status stays in the caller's buffer all the same.
            return announced.Status_General == 0 && announced.Status_Comm == 1 ? kOk : kExchangeFailed;
        });
}

int32_t ReadBoardInfo(uint32_t board, char* text, uint8_t code) noexcept {
    return read_board_info<true>(board, text, code);
}

} // namespace kalvesta

using namespace kalvesta;

namespace {

// One of the three exports, as run_export enters it.
template <const char* name, uint8_t code> struct InfoExport {
    static constexpr bool kLeavesFlags = true;
    template <bool traced, bool paced> [[gnu::always_inline]] static int32_t run(uint32_t board, char* text) noexcept {
        if (traced) {
            trace_banner(BannerStyle::long_form, name);
        }
        return read_board_info<paced>(board, text, code);
    }
};

constexpr char kInfoBoot[] = "INFO_BOOT";
constexpr char kInfoAppli[] = "INFO_APPLI";
constexpr char kInfoAppliEncours[] = "INFO_APPLI_ENCOURS";

} // namespace

KV_EXPORT int32_t KALVESTA_CALL _INFO_BOOT(uint32_t board, char* text) {
    return run_export<InfoExport<kInfoBoot, kInfoBootCode>>(board, text);
}
KV_EXPORT int32_t KALVESTA_CALL _INFO_APPLI(uint32_t board, char* text) {
    return run_export<InfoExport<kInfoAppli, kInfoAppliCode>>(board, text);
}
KV_EXPORT int32_t KALVESTA_CALL _INFO_APPLI_ENCOURS(uint32_t board, char* text) {
    return run_export<InfoExport<kInfoAppliEncours, kInfoAppliEncoursCode>>(board, text);
}
