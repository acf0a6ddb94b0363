// Oscilloscope commands: voltage, current (AMP), voltage and current, and the scope measurement.
#include "commands/command_row.h"
#include "frame/export.h"

namespace kalvesta {
namespace {

using enum Reader;
using enum Check;
constexpr BannerStyle kLong = BannerStyle::long_form;
constexpr BannerStyle kShort = BannerStyle::short_form;

// clang-format off
constexpr CommandRow kScopeInitAcquis          {.name = "SCOPE_INIT_ACQUIS",               .banner = kLong,  .check = channel,  .code = 32, .code_ch2 = 33, .timeout_ms = 10000, .reader = write_command, .words = 5};
constexpr CommandRow kScopeInitAcquisV1V2      {.name = "SCOPE_INIT_ACQUIS_V1V2",          .banner = kLong,                     .code = 34,                 .timeout_ms = 10000, .reader = write_command, .words = 8};
constexpr CommandRow kScopeRun                 {.name = "SCOPE_RUN",                       .banner = kLong,  .check = selector, .code = 35,                 .timeout_ms = 5000,  .reader = write_command, .words = 1};
constexpr CommandRow kScopeStop                {.name = "SCOPE_STOP",                      .banner = kLong,  .check = selector, .code = 36,                 .timeout_ms = 2000,  .reader = write_command, .words = 1};
constexpr CommandRow kScopeAmpInitAcquis       {.name = "SCOPE_AMP_INIT_ACQUIS",           .banner = kLong,  .check = channel,  .code = 86, .code_ch2 = 87, .timeout_ms = 10000, .reader = write_command, .words = 5};
constexpr CommandRow kScopeAmpInitAcquisV1V2   {.name = "SCOPE_AMP_INIT_ACQUIS_V1V2",      .banner = kLong,                     .code = 88,                 .timeout_ms = 10000, .reader = write_command, .words = 8};
constexpr CommandRow kScopeAmpRun              {.name = "SCOPE_AMP_RUN",                   .banner = kLong,  .check = selector, .code = 89,                 .timeout_ms = 5000,  .reader = write_command, .words = 1};
constexpr CommandRow kScopeAmpStop             {.name = "SCOPE_AMP_STOP",                  .banner = kLong,  .check = selector, .code = 90,                 .timeout_ms = 2000,  .reader = write_command, .words = 1};
constexpr CommandRow kScopeVoltAmpInitAcquisV1V2{.name = "SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2", .banner = kShort,                    .code = 96,                 .timeout_ms = 10000, .reader = write_command, .words = 8};
constexpr CommandRow kStartScopeMeasure        {.name = "START_SCOPE_MEASURE",             .banner = kLong,                     .code = 128,                .timeout_ms = 10000, .reader = write_command, .words = 8};

constexpr CommandRow kScopeResultats           {.name = "SCOPE_RESULTATS",                 .banner = kLong,  .check = channel,  .code = 37, .code_ch2 = 38, .timeout_ms = 10000, .reader = read_scope,    .reply_words = 2, .reply_words_usb = 3};
constexpr CommandRow kScopeResultatsV1V2       {.name = "SCOPE_RESULTATS_V1V2",            .banner = kLong,                     .code = 39,                 .timeout_ms = 10000, .reader = read_scope,    .reply_words = 4, .reply_words_usb = 6};
constexpr CommandRow kScopeAmpResultats        {.name = "SCOPE_AMP_RESULTATS",             .banner = kLong,  .check = channel,  .code = 91, .code_ch2 = 92, .timeout_ms = 10000, .reader = read_scope,    .reply_words = 2};
constexpr CommandRow kScopeAmpResultatsV1V2    {.name = "SCOPE_AMP_RESULTATS_V1V2",        .banner = kLong,                     .code = 93,                 .timeout_ms = 10000, .reader = read_scope,    .reply_words = 4};
constexpr CommandRow kScopeAmpOffset           {.name = "SCOPE_AMP_OFFSET",                .banner = kLong,  .check = channel,  .code = 94, .code_ch2 = 95, .timeout_ms = 60000, .reader = read_scope,    .reply_words = 2};
constexpr CommandRow kScopeVoltAmpResultatsV1V2{.name = "SCOPE_VOLT_AMP_RESULTATS_V1V2",   .banner = kShort,                    .code = 97,                 .timeout_ms = 10000, .reader = read_scope,    .reply_words = 4};
constexpr CommandRow kScopeResultMeasure       {.name = "SCOPE_RESULT_MEASURE",            .banner = kLong,                     .code = 129,                .timeout_ms = 10000, .reader = read_scope,    .reply_words = 7};
// clang-format on

constexpr CommandRow kRows[] = {kScopeInitAcquis,
                                kScopeInitAcquisV1V2,
                                kScopeRun,
                                kScopeStop,
                                kScopeAmpInitAcquis,
                                kScopeAmpInitAcquisV1V2,
                                kScopeAmpRun,
                                kScopeAmpStop,
                                kScopeVoltAmpInitAcquisV1V2,
                                kStartScopeMeasure,
                                kScopeResultats,
                                kScopeResultatsV1V2,
                                kScopeAmpResultats,
                                kScopeAmpResultatsV1V2,
                                kScopeAmpOffset,
                                kScopeVoltAmpResultatsV1V2,
                                kScopeResultMeasure};
static_assert(rows_are_sound(kRows));

// The selector travels as the only parameter word; the runner judges it unsigned.
constexpr int32_t as_word(uint32_t selector) noexcept { return static_cast<int32_t>(selector); }

} // namespace
} // namespace kalvesta

using namespace kalvesta;

// clang-format off
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_INIT_ACQUIS(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kScopeInitAcquis>(board, voie, nullptr, p1, p2, p3, p4, p5); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_INIT_ACQUIS_V1V2(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8) { return run_command<kScopeInitAcquisV1V2>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5, p6, p7, p8); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_RUN(uint32_t board, uint32_t selector) { return run_command<kScopeRun>(board, kNoChannel, nullptr, as_word(selector)); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_STOP(uint32_t board, uint32_t selector) { return run_command<kScopeStop>(board, kNoChannel, nullptr, as_word(selector)); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_AMP_INIT_ACQUIS(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kScopeAmpInitAcquis>(board, voie, nullptr, p1, p2, p3, p4, p5); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_AMP_INIT_ACQUIS_V1V2(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8) { return run_command<kScopeAmpInitAcquisV1V2>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5, p6, p7, p8); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_AMP_RUN(uint32_t board, uint32_t selector) { return run_command<kScopeAmpRun>(board, kNoChannel, nullptr, as_word(selector)); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_AMP_STOP(uint32_t board, uint32_t selector) { return run_command<kScopeAmpStop>(board, kNoChannel, nullptr, as_word(selector)); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8) { return run_command<kScopeVoltAmpInitAcquisV1V2>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5, p6, p7, p8); }
KV_EXPORT int32_t KALVESTA_CALL _START_SCOPE_MEASURE(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8) { return run_command<kStartScopeMeasure>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5, p6, p7, p8); }

KV_EXPORT int32_t KALVESTA_CALL _SCOPE_RESULTATS(uint32_t board, int32_t voie, KalvestaBlockRecord* record) { return run_command<kScopeResultats>(board, voie, record); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_RESULTATS_V1V2(uint32_t board, KalvestaBlockRecord* record) { return run_command<kScopeResultatsV1V2>(board, kNoChannel, record); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_AMP_RESULTATS(uint32_t board, int32_t voie, KalvestaBlockRecord* record) { return run_command<kScopeAmpResultats>(board, voie, record); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_AMP_RESULTATS_V1V2(uint32_t board, KalvestaBlockRecord* record) { return run_command<kScopeAmpResultatsV1V2>(board, kNoChannel, record); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_AMP_OFFSET(uint32_t board, int32_t voie, KalvestaBlockRecord* record) { return run_command<kScopeAmpOffset>(board, voie, record); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_VOLT_AMP_RESULTATS_V1V2(uint32_t board, KalvestaBlockRecord* record) { return run_command<kScopeVoltAmpResultatsV1V2>(board, kNoChannel, record); }
KV_EXPORT int32_t KALVESTA_CALL _SCOPE_RESULT_MEASURE(uint32_t board, KalvestaBlockRecord* record) { return run_command<kScopeResultMeasure>(board, kNoChannel, record); }
// clang-format on
