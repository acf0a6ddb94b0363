// Firmware information: three exports over one query.
#include "maintenance/board_info.h"

#include "frame/driver_call.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "maintenance/system_exchange.h"

namespace kalvesta {
namespace {

constexpr uint32_t kInfoTimeoutMs = 2000;
// The driver is handed a pointer even though nothing is sent; it gets an area of this size.
constexpr size_t kInfoScratchBytes = 200;

// The board separates its fields by NUL bytes and ends the text with one: the fields arrive
// joined by '/', and the text takes exactly as many bytes as the reply.
void write_info_text(char* text, const uint8_t* reply, uint32_t size) noexcept {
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

int32_t ReadBoardInfo(uint32_t board, char* text, uint8_t code) noexcept {
    if (text == nullptr) {
        return kNullOrCount;
    }
    MeasBoardStatus status;
    uint8_t sent = 0;
    {
        ScopedBuffer scratch(AllocSite::info_scratch, kInfoScratchBytes);
        if (!scratch.ok()) {
            return kExchangeFailed;
        }
        sent = send_system(board, code, kInfoTimeoutMs, scratch.data(), 0, status);
    }
    if (sent != 1 || !fits_host_reply_buffer(status)) {
        return kExchangeFailed;
    }
    const FetchedReply reply = fetch_announced(board, status, AllocSite::reply);
    if (reply.got != 1) {
        return kExchangeFailed;
    }
    write_info_text(text, reply.bytes.data(), reply.size);
    // A text that came with another status stays in the caller's buffer all the same.
    return status.Status_General == 0 && status.Status_Comm == 1 ? kOk : kExchangeFailed;
}

} // namespace kalvesta

using namespace kalvesta;

namespace {

int32_t info_export(const char* name, uint32_t board, char* text, uint8_t code) noexcept {
    if (nested_in_driver_call()) {
        return kExchangeFailed;
    }
    trace_banner(BannerStyle::long_form, name);
    return ReadBoardInfo(board, text, code);
}

} // namespace

KV_EXPORT int32_t KALVESTA_CALL _INFO_BOOT(uint32_t board, char* text) {
    return info_export("INFO_BOOT", board, text, kInfoBootCode);
}
KV_EXPORT int32_t KALVESTA_CALL _INFO_APPLI(uint32_t board, char* text) {
    return info_export("INFO_APPLI", board, text, kInfoAppliCode);
}
KV_EXPORT int32_t KALVESTA_CALL _INFO_APPLI_ENCOURS(uint32_t board, char* text) {
    return info_export("INFO_APPLI_ENCOURS", board, text, kInfoAppliEncoursCode);
}
