// The board's EEPROM: one read and two writes, each a system command of its own.
#include <cstddef>
#include <cstring>
#include <limits>

#include "commands/system/system_exchange.h"
#include "commands/table_commands.h"
#include "frame/dispatch.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"

namespace kalvesta {
namespace {

// The three EEPROM commands share one timeout.
constexpr uint32_t kEepromTimeoutMs = table::READ_EEPROM.timeout_ms;
static_assert(table::WRITE_EEPROM.timeout_ms == kEepromTimeoutMs &&
              table::WRITE_EEPROM_EXP.timeout_ms == kEepromTimeoutMs);
constexpr uint8_t kWriteEepromCode = table::WRITE_EEPROM.code;
constexpr uint8_t kReadEepromCode = table::READ_EEPROM.code;
constexpr uint8_t kWriteEepromExpCode = table::WRITE_EEPROM_EXP.code;
// The board acknowledges a write with this status, and a read with 1.
constexpr uint16_t kWrittenStatus = 3;
constexpr uint16_t kReadStatus = 1;
// The prefix bytes _WRITE_EEPROM_EXP sends ahead of the data.
constexpr uint32_t kExpPrefixBytes = 2;

uint8_t low_byte(uint32_t value) noexcept { return static_cast<uint8_t>(value & 0xFFU); }

// Both writes are judged alike: the driver took the command and the board confirmed it.
int32_t send_eeprom_write(uint32_t board, uint8_t code, const uint8_t* payload, uint32_t size) noexcept {
    MeasBoardStatus status;
    const uint8_t sent = send_system(board, code, kEepromTimeoutMs, payload, size, status);
    return sent != 0 && status.Status_General == 0 && status.Status_Comm == kWrittenStatus ? kOk : kExchangeFailed;
}

// The read, as run_export enters it.
struct ReadEeprom {
    static constexpr bool kLeavesFlags = true;
    template <Path path>
    [[gnu::always_inline]] static int32_t run(uint32_t board, uint8_t* destination, int32_t first,
                                              int32_t second) noexcept {
        if constexpr (path == Path::checked) {
            trace_banner(BannerStyle::long_form, "READ_EEPROM");
        }
        if (destination == nullptr) {
            return kNullOrCount;
        }
        alignas(kBlockAlignment)
            const uint8_t address[] = {low_byte(static_cast<uint32_t>(first)), low_byte(static_cast<uint32_t>(second))};
        MeasBoardStatus status;
        if (send_system<path>(board, kReadEepromCode, kEepromTimeoutMs, address, sizeof address, status) != 1 ||
            status.Status_Comm != kReadStatus || !fits_host_reply_buffer(status)) {
            return kExchangeFailed;
        }
        return with_reply<path>(board, status,
                                [=](const uint8_t* bytes, uint32_t size, uint8_t got,
                                    const MeasBoardStatus& announced) noexcept -> int32_t {
                                    if (got == 0) {
                                        return kExchangeFailed;
                                    }
                                    std::memcpy(destination, bytes, size);
                                    // The general status is judged only now: the bytes it came with are the caller's
                                    // anyway.
                                    return announced.Status_General == 0 ? kOk : kExchangeFailed;
                                });
    }
};

} // namespace
} // namespace kalvesta

using namespace kalvesta;

namespace {

int32_t write_eeprom(uint32_t board, const uint8_t* data, uint32_t size) noexcept {
    trace_banner(BannerStyle::long_form, "WRITE_EEPROM");
    if (data == nullptr) {
        return kExchangeFailed;
    }
    return send_eeprom_write(board, kWriteEepromCode, data, size);
}

int32_t write_eeprom_exp(uint32_t board, const uint8_t* data, uint32_t prefix, uint32_t length) noexcept {
    trace_banner(BannerStyle::long_form, "WRITE_EEPROM_EXP");
    // Refused before anything is sent: data that is not there, or a size DataSize cannot hold.
    if ((data == nullptr && length > 0) || length > std::numeric_limits<uint32_t>::max() - kExpPrefixBytes) {
        return kExchangeFailed;
    }
    const uint32_t size = length + kExpPrefixBytes;
    ScopedBuffer payload(AllocSite::payload, size);
    if (!payload.ok()) {
        return kExchangeFailed;
    }
    // Bits 16-23 first, then bits 0-7; bits 8-15 and 24-31 are not sent.
    payload.data()[0] = low_byte(prefix >> 16);
    payload.data()[1] = low_byte(prefix);
    if (length > 0) {
        std::memcpy(payload.data() + kExpPrefixBytes, data, length);
    }
    return send_eeprom_write(board, kWriteEepromExpCode, payload.data(), size);
}

} // namespace

KV_EXPORT int32_t KALVESTA_CALL _READ_EEPROM(uint32_t board, uint8_t* destination, int32_t first, int32_t second) {
    return run_export<ReadEeprom>(board, destination, first, second);
}

KV_EXPORT int32_t KALVESTA_CALL _WRITE_EEPROM(uint32_t board, const uint8_t* data, uint32_t size) {
    return run_export_fn<&write_eeprom>(board, data, size);
}

KV_EXPORT int32_t KALVESTA_CALL _WRITE_EEPROM_EXP(uint32_t board, const uint8_t* data, uint32_t prefix,
                                                  uint32_t length) {
    return run_export_fn<&write_eeprom_exp>(board, data, prefix, length);
}
