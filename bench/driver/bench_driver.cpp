#include "bench_driver.h"

#include <cstring>

#include "tarvion/driver.h"

#define BENCH_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

kalvesta::MeasBoardStatus g_status{};
const uint8_t* g_reply = nullptr;
uint32_t g_reply_size = 0;

} // namespace

BENCH_EXPORT void bench_driver_answer(const kalvesta::MeasBoardStatus* status, const uint8_t* reply,
                                      uint32_t reply_size) {
    g_status = *status;
    g_reply = reply;
    g_reply_size = reply_size;
}

BENCH_EXPORT uint8_t LoadMeasDrivers(void) { return 1; }

BENCH_EXPORT uint8_t EnumMeasDrivers(uint32_t, uint32_t, uint32_t* count) {
    *count = 1;
    return 1;
}

BENCH_EXPORT uint8_t InitialiseMeasBoard(uint32_t) { return 1; }
BENCH_EXPORT uint8_t ResetMeasBoard(uint32_t) { return 1; }
BENCH_EXPORT uint8_t CleanupMeas(void) { return 1; }

BENCH_EXPORT uint8_t SendMeasBoardCmd(uint32_t, const kalvesta::MeasBoardCmd*, kalvesta::MeasBoardStatus* status,
                                      const void*) {
    *status = g_status;
    return 1;
}

// Asked for more than was prepared, it delivers what it has: the caller asked for exactly
// Received_Data_Size, which the benchmark sets to the prepared size.
BENCH_EXPORT uint8_t GetMeasBoardResult(uint32_t, uint32_t size, void* buffer) {
    std::memcpy(buffer, g_reply, size < g_reply_size ? size : g_reply_size);
    return 1;
}
