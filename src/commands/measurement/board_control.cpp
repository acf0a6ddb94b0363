// Board control commands: multiplexer, relays, latch, daughter-board selection, function
// generator, the processor's idle and power-down modes, and the port read and write.
#include "commands/command_row.h"
#include "frame/export.h"

namespace kalvesta {
namespace {

using enum Reader;
constexpr BannerStyle kLong = BannerStyle::long_form;
constexpr BannerStyle kShort = BannerStyle::short_form;
constexpr BannerStyle kOwn = BannerStyle::own_text;

// clang-format off
// The relay banner says USB whatever the card kind: hosts may look for that text in their logs.
constexpr CommandRow kCdeRelais        {.name = "CDE_RELAIS",         .banner = kOwn, .banner_text = "--------Kalvesta : CDE_RELAIS USB-------- \n",
                                                                                      .code = 49, .timeout_ms = 5000, .reader = write_command, .words = 5};
constexpr CommandRow kCdeMux           {.name = "CDE_MUX",            .banner = kLong,  .code = 50, .timeout_ms = 5000, .reader = write_command, .words = 5};
constexpr CommandRow kCdeLatch         {.name = "CDE_LATCH",          .banner = kLong,  .code = 50, .timeout_ms = 5000, .reader = write_command, .words = 3};
constexpr CommandRow kCdeSelFille      {.name = "CDE_SEL_FILLE",      .banner = kShort, .code = 51, .timeout_ms = 5000, .reader = write_command, .words = 2};
constexpr CommandRow kStartGeneFonction{.name = "START_GENE_FONCTION",.banner = kLong,  .code = 56, .timeout_ms = 5000, .reader = write_command, .words = 4};
constexpr CommandRow kStopGeneFonction {.name = "STOP_GENE_FONCTION", .banner = kLong,  .code = 57, .timeout_ms = 2000, .reader = write_command};
constexpr CommandRow kIdle80c166       {.name = "IDLE_80C166",        .banner = kLong,  .code = 29, .timeout_ms = 5000, .reader = write_command};
constexpr CommandRow kPowerDown80c166  {.name = "POWER_DOWN_80C166",  .banner = kLong,  .code = 30, .timeout_ms = 5000, .reader = write_command};
constexpr CommandRow kReadPortMic      {.name = "READ_PORT_MIC",      .banner = kLong,  .code = 96, .timeout_ms = 5000, .reader = read_results,  .words = 1, .reply_words = 1};
// A write as far as the board goes, a read as far as the transport goes: one reply word comes back.
constexpr CommandRow kWritePortMic     {.name = "WRITE_PORT_MIC",     .banner = kLong,  .code = 97, .timeout_ms = 5000, .reader = read_results,  .words = 2, .reply_words = 1};
constexpr CommandRow kControlSuppGnd   {.name = "CONTROL_SUPP_GND",   .banner = kShort, .code = 66, .timeout_ms = 2000, .reader = read_results,                .reply_words = 1};
// clang-format on

constexpr CommandRow kRows[] = {kCdeRelais,         kCdeMux,           kCdeLatch,      kCdeSelFille,
                                kStartGeneFonction, kStopGeneFonction, kIdle80c166,    kPowerDown80c166,
                                kReadPortMic,       kWritePortMic,     kControlSuppGnd};
static_assert(rows_are_sound(kRows));

} // namespace
} // namespace kalvesta

using namespace kalvesta;

// clang-format off
KV_EXPORT int32_t KALVESTA_CALL _CDE_MUX(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kCdeMux>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5); }
KV_EXPORT int32_t KALVESTA_CALL _CDE_RELAIS(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kCdeRelais>(board, kNoChannel, nullptr, p1, p2, p3, p4, p5); }
KV_EXPORT int32_t KALVESTA_CALL _CDE_LATCH(uint32_t board, int32_t p1, int32_t p2, int32_t p3) { return run_command<kCdeLatch>(board, kNoChannel, nullptr, p1, p2, p3); }
KV_EXPORT int32_t KALVESTA_CALL _CDE_SEL_FILLE(uint32_t board, int32_t p1, int32_t p2) { return run_command<kCdeSelFille>(board, kNoChannel, nullptr, p1, p2); }
KV_EXPORT int32_t KALVESTA_CALL _START_GENE_FONCTION(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4) { return run_command<kStartGeneFonction>(board, kNoChannel, nullptr, p1, p2, p3, p4); }
KV_EXPORT int32_t KALVESTA_CALL _STOP_GENE_FONCTION(uint32_t board) { return run_command<kStopGeneFonction>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _IDLE_80C166(uint32_t board) { return run_command<kIdle80c166>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _POWER_DOWN_80C166(uint32_t board) { return run_command<kPowerDown80c166>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _READ_PORT_MIC(uint32_t board, int32_t* result, int32_t p1) { return run_command<kReadPortMic>(board, kNoChannel, result, p1); }
KV_EXPORT int32_t KALVESTA_CALL _WRITE_PORT_MIC(uint32_t board, int32_t* result, int32_t p1, int32_t p2) { return run_command<kWritePortMic>(board, kNoChannel, result, p1, p2); }
KV_EXPORT int32_t KALVESTA_CALL _CONTROL_SUPP_GND(uint32_t board, int32_t* result) { return run_command<kControlSuppGnd>(board, kNoChannel, result); }
// clang-format on
