// Calibration and offset commands: channel and ammeter calibration, storing and clearing the
// board's calibration, the current-probe and ohmmeter offsets.
#include "commands/command_row.h"
#include "frame/export.h"

namespace kalvesta {
namespace {

using enum Reader;
using enum Check;
constexpr BannerStyle kLong = BannerStyle::long_form;
constexpr BannerStyle kOwn = BannerStyle::own_text;

// clang-format off
constexpr CommandRow kCalibrageRt        {.name = "CALIBRAGE_RT",         .banner = kLong, .check = channel, .code = 104, .code_ch2 = 105, .timeout_ms = 5000,  .reader = read_results, .words = 2, .reply_words = 9};
constexpr CommandRow kCalibrage          {.name = "CALIBRAGE",            .banner = kLong, .check = channel, .code = 40,  .code_ch2 = 41,  .timeout_ms = 5000,  .reader = read_results, .words = 2, .reply_words = 9};
constexpr CommandRow kCalibrageAmp       {.name = "CALIBRAGE_AMP",        .banner = kLong,                   .code = 43,                   .timeout_ms = 5000,  .reader = read_results, .words = 2, .reply_words = 9};
constexpr CommandRow kOffsetCurrentProbe {.name = "OFFSET_CURRENT_PROBE", .banner = kLong, .check = channel, .code = 81,  .code_ch2 = 82,  .timeout_ms = 5000,  .reader = write_command};
constexpr CommandRow kOffsetOhm          {.name = "OFFSET_OHM",           .banner = kLong,                   .code = 85,                   .timeout_ms = 20000, .reader = read_buffer,  .words = 1, .reply_words = 1};
constexpr CommandRow kMemoCalibrage      {.name = "MEMO_CALIBRAGE",       .banner = kLong,                   .code = 42,                   .timeout_ms = 5000,  .reader = write_command};
// Traced as CLEARCALIB, without the underscore: hosts may look for that text in their logs.
constexpr CommandRow kClearCalib         {.name = "CLEAR_CALIB",          .banner = kOwn, .banner_text = "--------Kalvesta : CLEARCALIB-------- \n",
                                                                                                             .code = 70,                   .timeout_ms = 5000,  .reader = write_command, .words = 1};
// clang-format on

constexpr CommandRow kRows[] = {kCalibrageRt, kCalibrage,     kCalibrageAmp, kOffsetCurrentProbe,
                                kOffsetOhm,   kMemoCalibrage, kClearCalib};
static_assert(rows_are_sound(kRows));

} // namespace
} // namespace kalvesta

using namespace kalvesta;

// clang-format off
KV_EXPORT int32_t KALVESTA_CALL _CALIBRAGE_RT(uint32_t board, int32_t voie, int32_t* result, int32_t p1, int32_t p2) { return run_command<kCalibrageRt>(board, voie, result, p1, p2); }
KV_EXPORT int32_t KALVESTA_CALL _CALIBRAGE(uint32_t board, int32_t voie, int32_t* result, int32_t p1, int32_t p2) { return run_command<kCalibrage>(board, voie, result, p1, p2); }
KV_EXPORT int32_t KALVESTA_CALL _CALIBRAGE_AMP(uint32_t board, int32_t* result, int32_t p1, int32_t p2) { return run_command<kCalibrageAmp>(board, kNoChannel, result, p1, p2); }
KV_EXPORT int32_t KALVESTA_CALL _OFFSET_CURRENT_PROBE(uint32_t board, int32_t voie) { return run_command<kOffsetCurrentProbe>(board, voie, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _OFFSET_OHM(uint32_t board, KalvestaBlockRecord* record, int32_t p1) { return run_command<kOffsetOhm>(board, kNoChannel, record, p1); }
KV_EXPORT int32_t KALVESTA_CALL _MEMO_CALIBRAGE(uint32_t board) { return run_command<kMemoCalibrage>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _CLEAR_CALIB(uint32_t board, int32_t p1) { return run_command<kClearCalib>(board, kNoChannel, nullptr, p1); }
// clang-format on
