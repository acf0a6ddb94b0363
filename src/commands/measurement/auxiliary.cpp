// Auxiliary measurements: one-shot reads (analogue inputs, battery voltage, SO2, 4-20 mA,
// cable recognition) and the DENT, ALL, transponder and DIESEL start-read-stop groups.
#include "commands/command_row.h"
#include "frame/export.h"

namespace kalvesta {
namespace {

using enum Reader;
constexpr BannerStyle kLong = BannerStyle::long_form;
constexpr BannerStyle kShort = BannerStyle::short_form;

// clang-format off
constexpr CommandRow kMesureAnaExt      {.name = "MESURE_ANA_EXT",      .banner = kLong,  .code = 99, .timeout_ms = 5000,  .reader = read_results,  .words = 1, .reply_words = 1};
constexpr CommandRow kMesureAnamic      {.name = "MESURE_ANAMIC",       .banner = kLong,  .code = 48, .timeout_ms = 5000,  .reader = read_results,  .words = 1, .reply_words = 1};
constexpr CommandRow kTestVbat          {.name = "TEST_VBAT",           .banner = kLong,  .code = 53, .timeout_ms = 2000,  .reader = read_results,              .reply_words = 1};
constexpr CommandRow kMesVbat           {.name = "MES_VBAT",            .banner = kShort, .code = 53, .timeout_ms = 2000,  .reader = read_results,              .reply_words = 1};
constexpr CommandRow kMesPontSo2        {.name = "MES_PONT_SO2",        .banner = kLong,  .code = 54, .timeout_ms = 2000,  .reader = read_results,              .reply_words = 1};
constexpr CommandRow kMesDiffSo2        {.name = "MES_DIFF_SO2",        .banner = kLong,  .code = 55, .timeout_ms = 2000,  .reader = read_results,              .reply_words = 1};
constexpr CommandRow kMes420ma          {.name = "MES_420MA",           .banner = kShort, .code = 52, .timeout_ms = 5000,  .reader = read_results,              .reply_words = 1};
constexpr CommandRow kRecoCables        {.name = "RECO_CABLES",         .banner = kLong,  .code = 25, .timeout_ms = 5000,  .reader = read_results,              .reply_words = 4, .reply_words_usb = 5};

constexpr CommandRow kStartMesureDent   {.name = "START_MESURE_DENT",   .banner = kShort, .code = 74, .timeout_ms = 5000,  .reader = write_command, .words = 3};
constexpr CommandRow kReadMesureDent    {.name = "READ_MESURE_DENT",    .banner = kShort, .code = 75, .timeout_ms = 5000,  .reader = read_results,              .reply_words = 1};
constexpr CommandRow kStopMesureDent    {.name = "STOP_MESURE_DENT",    .banner = kShort, .code = 76, .timeout_ms = 2000,  .reader = write_command};
constexpr CommandRow kStartMesureAll    {.name = "START_MESURE_ALL",    .banner = kShort, .code = 77, .timeout_ms = 5000,  .reader = write_command, .words = 3};
constexpr CommandRow kReadMesureAll     {.name = "READ_MESURE_ALL",     .banner = kShort, .code = 78, .timeout_ms = 5000,  .reader = read_scope,                .reply_words = 2};
constexpr CommandRow kStopMesureAll     {.name = "STOP_MESURE_ALL",     .banner = kShort, .code = 79, .timeout_ms = 2000,  .reader = write_command};
constexpr CommandRow kStartTranspondeur {.name = "START_TRANSPONDEUR",  .banner = kShort, .code = 83, .timeout_ms = 5000,  .reader = write_command, .words = 5};
constexpr CommandRow kReadTranspondeur  {.name = "READ_TRANSPONDEUR",   .banner = kShort, .code = 84, .timeout_ms = 60000, .reader = read_data,     .words = 1, .reply_words = 1};
constexpr CommandRow kStartMesureDiesel {.name = "START_MESURE_DIESEL", .banner = kShort, .code = 67, .timeout_ms = 5000,  .reader = write_command};
constexpr CommandRow kStopMesureDiesel  {.name = "STOP_MESURE_DIESEL",  .banner = kShort, .code = 68, .timeout_ms = 2000,  .reader = write_command};
// Code 69, 5000 ms and the three header words are the diesel read's own.
constexpr CommandRow kReadMesureDiesel  {.name = "READ_MESURE_DIESEL",  .banner = kShort,                                  .reader = read_diesel};
// clang-format on

constexpr CommandRow kRows[] = {kMesureAnaExt,      kMesureAnamic,     kTestVbat,          kMesVbat,
                                kMesPontSo2,        kMesDiffSo2,       kMes420ma,          kRecoCables,
                                kStartMesureDent,   kReadMesureDent,   kStopMesureDent,    kStartMesureAll,
                                kReadMesureAll,     kStopMesureAll,    kStartTranspondeur, kReadTranspondeur,
                                kStartMesureDiesel, kStopMesureDiesel, kReadMesureDiesel};
static_assert(rows_are_sound(kRows));

} // namespace
} // namespace kalvesta

using namespace kalvesta;

// clang-format off
KV_EXPORT int32_t KALVESTA_CALL _MESURE_ANA_EXT(uint32_t board, int32_t* result, int32_t p1) { return run_command<kMesureAnaExt>(board, kNoChannel, result, p1); }
KV_EXPORT int32_t KALVESTA_CALL _MESURE_ANAMIC(uint32_t board, int32_t* result, int32_t p1) { return run_command<kMesureAnamic>(board, kNoChannel, result, p1); }
KV_EXPORT int32_t KALVESTA_CALL _TEST_VBAT(uint32_t board, int32_t* result) { return run_command<kTestVbat>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _MES_VBAT(uint32_t board, int32_t* result) { return run_command<kMesVbat>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _MES_PONT_SO2(uint32_t board, int32_t* result) { return run_command<kMesPontSo2>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _MES_DIFF_SO2(uint32_t board, int32_t* result) { return run_command<kMesDiffSo2>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _MES_420MA(uint32_t board, int32_t* result) { return run_command<kMes420ma>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _RECO_CABLES(uint32_t board, int32_t* result) { return run_command<kRecoCables>(board, kNoChannel, result); }

KV_EXPORT int32_t KALVESTA_CALL _START_MESURE_DENT(uint32_t board, int32_t p1, int32_t p2, int32_t p3) { return run_command<kStartMesureDent>(board, kNoChannel, nullptr, p1, p2, p3); }
KV_EXPORT int32_t KALVESTA_CALL _READ_MESURE_DENT(uint32_t board, int32_t* result) { return run_command<kReadMesureDent>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _STOP_MESURE_DENT(uint32_t board) { return run_command<kStopMesureDent>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _START_MESURE_ALL(uint32_t board, int32_t p1, int32_t p2, int32_t p3) { return run_command<kStartMesureAll>(board, kNoChannel, nullptr, p1, p2, p3); }
KV_EXPORT int32_t KALVESTA_CALL _READ_MESURE_ALL(uint32_t board, KalvestaBlockRecord* record) { return run_command<kReadMesureAll>(board, kNoChannel, record); }
KV_EXPORT int32_t KALVESTA_CALL _STOP_MESURE_ALL(uint32_t board) { return run_command<kStopMesureAll>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _START_TRANSPONDEUR(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kStartTranspondeur>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5); }
KV_EXPORT int32_t KALVESTA_CALL _READ_TRANSPONDEUR(uint32_t board, KalvestaDataRecord* record, int32_t p1) { return run_command<kReadTranspondeur>(board, kNoChannel, record, p1); }
KV_EXPORT int32_t KALVESTA_CALL _START_MESURE_DIESEL(uint32_t board) { return run_command<kStartMesureDiesel>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _STOP_MESURE_DIESEL(uint32_t board) { return run_command<kStopMesureDiesel>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _READ_MESURE_DIESEL(uint32_t board, KalvestaBlockRecord* record) { return run_command<kReadMesureDiesel>(board, kNoChannel, record); }
// clang-format on
