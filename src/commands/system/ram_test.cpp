// The board's RAM self-test. Its result is the board's own status, passed through.
#include <cstring>

#include "commands/system/system_exchange.h"
#include "commands/table_commands.h"
#include "frame/dispatch.h"
#include "frame/export.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "transport/exchange.h"

namespace {

constexpr uint8_t kAutotestRamCode = kalvesta::table::AUTOTEST_RAM.code;
constexpr uint32_t kAutotestRamTimeoutMs = kalvesta::table::AUTOTEST_RAM.timeout_ms;
// The only status after which the board has a test report to fetch.
constexpr uint16_t kReportReady = 1;

} // namespace

using namespace kalvesta;

namespace {

int32_t autotest_ram(uint32_t board, const char* parameter, uint8_t* result) noexcept {
    trace_banner(BannerStyle::long_form, "AUTOTEST_RAM");
    if (result == nullptr) {
        return kNullOrCount;
    }
    // The parameter text travels with its terminating NUL; without one nothing is sent.
    const auto size = parameter != nullptr ? static_cast<uint32_t>(std::strlen(parameter) + 1) : 0U;
    MeasBoardStatus status;
    if (send_system(board, kAutotestRamCode, kAutotestRamTimeoutMs, parameter, size, status) != 1 ||
        status.Status_General != 0) {
        return kExchangeFailed;
    }
    // The report goes straight into the caller's buffer, judged by the status the send left
    // whatever the driver writes into the status block meanwhile. _READ_EEPROM fetches into a
    // guarded block of its own instead and copies only after a fetch that worked, because its
    // hosts are promised a destination left as it was by a failed read; the self-test's hosts
    // have always been handed the driver's fetch itself, a failed one included, and get it so
    // still. Both refuse a reply beyond KALVESTA_REPLY_BUFFER_BYTES before fetching anything.
    const uint16_t comm = status.Status_Comm;
    if (comm != kReportReady) {
        return comm;
    }
    if (!fits_host_reply_buffer(status) || fetch_reply(board, status.Received_Data_Size, result) == 0) {
        return kExchangeFailed;
    }
    return comm;
}

} // namespace

KV_EXPORT int32_t KALVESTA_CALL _AUTOTEST_RAM(uint32_t board, const char* parameter, uint8_t* result) {
    return run_export_fn<&autotest_ram>(board, parameter, result);
}
