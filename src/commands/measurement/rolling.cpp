// Rolling (continuous) acquisition commands: one channel, both channels, resistance, and the
// rolling measurement read as two channels.
#include "commands/command_row.h"
#include "frame/export.h"

namespace kalvesta {
namespace {

using enum Reader;
using enum Check;
constexpr BannerStyle kLong = BannerStyle::long_form;

// The one-channel reader sends its own 5000 ms, so its rows carry no timeout.
// clang-format off
constexpr CommandRow kStartRolling        {.name = "START_ROLLING",          .banner = kLong, .check = channel, .code = 60,  .code_ch2 = 61, .timeout_ms = 5000,  .reader = write_command, .words = 3};
constexpr CommandRow kStartRollingV1V2    {.name = "START_ROLLING_V1V2",     .banner = kLong,                   .code = 64,                  .timeout_ms = 5000,  .reader = write_command, .words = 5};
constexpr CommandRow kStartRollingOhm     {.name = "START_ROLLING_OHM",      .banner = kLong,                   .code = 72,                  .timeout_ms = 5000,  .reader = write_command, .words = 3};
constexpr CommandRow kStartRollingMeasure {.name = "START_ROLLING_MEASURE",  .banner = kLong,                   .code = 112,                 .timeout_ms = 10000, .reader = write_command, .words = 5};

constexpr CommandRow kRollingResultats    {.name = "ROLLING_RESULTATS",      .banner = kLong, .check = channel, .code = 62,  .code_ch2 = 63,                      .reader = roll_vx};
constexpr CommandRow kReadRollingOhm      {.name = "READ_ROLLING_OHM",       .banner = kLong,                   .code = 73,                                       .reader = roll_vx};
constexpr CommandRow kRollingResultatsV1V2{.name = "ROLLING_RESULTATS_V1V2", .banner = kLong,                   .code = 65,                  .timeout_ms = 5000,  .reader = roll_v1v2};
constexpr CommandRow kRollingResultMeasure{.name = "ROLLING_RESULT_MEASURE", .banner = kLong,                   .code = 113,                 .timeout_ms = 10000, .reader = roll_v1v2};
// clang-format on

constexpr CommandRow kRows[] = {kStartRolling,     kStartRollingV1V2, kStartRollingOhm,      kStartRollingMeasure,
                                kRollingResultats, kReadRollingOhm,   kRollingResultatsV1V2, kRollingResultMeasure};
static_assert(rows_are_sound(kRows));

} // namespace
} // namespace kalvesta

using namespace kalvesta;

// clang-format off
KV_EXPORT int32_t KALVESTA_CALL _START_ROLLING(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3) { return run_command<kStartRolling>(board, voie, nullptr, p1, p2, p3); }
KV_EXPORT int32_t KALVESTA_CALL _START_ROLLING_V1V2(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kStartRollingV1V2>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5); }
KV_EXPORT int32_t KALVESTA_CALL _START_ROLLING_OHM(uint32_t board, int32_t p1, int32_t p2, int32_t p3) { return run_command<kStartRollingOhm>(board, kNoChannel, nullptr, p1, p2, p3); }
KV_EXPORT int32_t KALVESTA_CALL _START_ROLLING_MEASURE(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kStartRollingMeasure>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5); }

KV_EXPORT int32_t KALVESTA_CALL _ROLLING_RESULTATS(uint32_t board, int32_t voie, KalvestaRollRecord* record) { return run_command<kRollingResultats>(board, voie, record); }
KV_EXPORT int32_t KALVESTA_CALL _READ_ROLLING_OHM(uint32_t board, KalvestaRollRecord* record) { return run_command<kReadRollingOhm>(board, kNoChannel, record); }
KV_EXPORT int32_t KALVESTA_CALL _ROLLING_RESULTATS_V1V2(uint32_t board, KalvestaRollRecordV1V2* record) { return run_command<kRollingResultatsV1V2>(board, kNoChannel, record); }
KV_EXPORT int32_t KALVESTA_CALL _ROLLING_RESULT_MEASURE(uint32_t board, KalvestaRollRecordV1V2* record) { return run_command<kRollingResultMeasure>(board, kNoChannel, record); }
// clang-format on
