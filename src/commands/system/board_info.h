// The information query the three firmware-information exports share.
#pragma once

#include <cstdint>

#include "commands/system/system_exchange.h"
#include "commands/table_commands.h"
#include "frame/alloc.h"
#include "frame/path.h"
#include "frame/result.h"
#include "transport/exchange.h"
#include "transport/wire_limits.h"

namespace kalvesta {

inline constexpr uint8_t kInfoBootCode = table::INFO_BOOT.code;
inline constexpr uint8_t kInfoAppliCode = table::INFO_APPLI.code;
inline constexpr uint8_t kInfoAppliEncoursCode = table::INFO_APPLI_ENCOURS.code;

// The three information queries share one timeout.
inline constexpr uint32_t kInfoTimeoutMs = table::INFO_BOOT.timeout_ms;
static_assert(table::INFO_APPLI.timeout_ms == kInfoTimeoutMs && table::INFO_APPLI_ENCOURS.timeout_ms == kInfoTimeoutMs);

// The text from the reply: the board separates its fields by NUL bytes and ends the text
// with one; the fields arrive joined by '/', and the text takes exactly as many bytes as the
// reply.
void write_info_text(char* __restrict text, const uint8_t* __restrict reply, uint32_t size) noexcept;

// Asks the board for one information text and writes it into text: the reply's first n - 1
// bytes with every NUL made '/', then a NUL at index n - 1 (an empty reply gives an empty
// text). 0 when the exchange worked and the board answered with status 1; 253 for a null
// text, before any exchange; 254 otherwise. Writes no trace of its own.
template <Path path>
[[nodiscard, gnu::always_inline]] inline int32_t read_board_info(uint32_t board, char* text, uint8_t code) noexcept {
    if (text == nullptr) {
        return kNullOrCount;
    }
    MeasBoardStatus status;
    // l_SendResult, or 254 when no scratch area could be had: a refused send all the same.
    const int32_t sent = with_block<AllocSite::info_scratch>(
        kInfoScratchBytes, [board, code, &status](uint8_t* scratch) noexcept -> int32_t {
            return send_system<path>(board, code, kInfoTimeoutMs, scratch, 0, status);
        });
    if (sent != 1 || !fits_host_reply_buffer(status)) {
        return kExchangeFailed;
    }
    return with_reply<path>(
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

} // namespace kalvesta
