// Multimeter, transducer, thermistor and thermocouple commands.
#include "commands/command_row.h"
#include "frame/export.h"

namespace kalvesta {
namespace {

using enum Reader;
using enum Check;
constexpr BannerStyle kLong = BannerStyle::long_form;
constexpr BannerStyle kShort = BannerStyle::short_form;

// clang-format off
constexpr CommandRow kVoltmetreStart       {.name = "VOLTMETRE_START",          .banner = kLong,  .check = channel, .code = 1,  .code_ch2 = 2,  .timeout_ms = 10000, .reader = write_command, .words = 5};
// With Check::channel the caller's voie picks the code: 1 sends 5 and 2 sends 6, while another
// value returns kBadArgument before the transport call. The build requires code_ch2 to be code +
// 1, so the two codes can't be changed separately.
constexpr CommandRow kAmperemetreStart     {.name = "AMPEREMETRE_START",        .banner = kLong,  .check = channel, .code = 5,  .code_ch2 = 6,  .timeout_ms = 10000, .reader = write_command, .words = 5};
// A code alone does not identify a command in this table. 13 is also the code of
// kThermocoupleStartV1, which sends no words, and 14 is shared by kAmperemetreResultatsShunt and
// kThermocoupleStartV2.
constexpr CommandRow kAmperemetreStartShunt{.name = "AMPEREMETRE_START_SHUNT",  .banner = kLong,                    .code = 13,                 .timeout_ms = 10000, .reader = write_command, .words = 3};
// With own_text the trace is given banner_text instead of the name. Both must still be set, since
// one row rule asks for a name and another for the text.
constexpr CommandRow kOhmmetreStart        {.name = "OHMMETRE_START",           .banner = BannerStyle::own_text, .banner_text = "--------Kalvesta : OHMMETRE_START --------\n",
                                                                                                            .code = 9,                  .timeout_ms = 10000, .reader = write_command, .words = 3};
constexpr CommandRow kVdiodeStart          {.name = "VDIODE_START",             .banner = kLong,                    .code = 11,                 .timeout_ms = 5000,  .reader = write_command, .words = 1};
// No words are named, so the count defaults to 0. RowBody::run still holds one zero in its array,
// but stages a length of 0 and so sends no parameter word.
constexpr CommandRow kRazMinmax            {.name = "RAZ_MINMAX",               .banner = kLong,  .check = channel, .code = 19, .code_ch2 = 20, .timeout_ms = 5000,  .reader = write_command};
constexpr CommandRow kZeroRelatif          {.name = "ZERO_RELATIF",             .banner = kLong,  .check = channel, .code = 21, .code_ch2 = 22, .timeout_ms = 5000,  .reader = write_command};
constexpr CommandRow kStopMultimetre       {.name = "STOP_MULTIMETRE",          .banner = kLong,  .check = channel, .code = 23, .code_ch2 = 24, .timeout_ms = 2000,  .reader = write_command};
// The caller passes two words and the row adds a zero after them, so three go out: p1, p2, 0. The
// export's parameter count must match words alone, not the sum, while the sum must stay within
// kMaxWords.
constexpr CommandRow kTransducteurStart    {.name = "TRANSDUCTEUR_START",       .banner = kLong,                    .code = 80,                 .timeout_ms = 10000, .reader = write_command, .words = 2, .zero_words = 1};
constexpr CommandRow kCtnStartV1           {.name = "CTN_START_V1",             .banner = kShort,                   .code = 17,                 .timeout_ms = 5000,  .reader = write_command};
// V1 and V2 are separate rows with fixed codes, not two channels of one row, so there is no
// channel check or channel trace. V1 starts with 13 and reads with 15; V2 starts with 14 and reads
// with 16.
constexpr CommandRow kThermocoupleStartV1  {.name = "THERMOCOUPLE_START_V1",    .banner = kShort,                   .code = 13,                 .timeout_ms = 5000,  .reader = write_command};
constexpr CommandRow kThermocoupleStartV2  {.name = "THERMOCOUPLE_START_V2",    .banner = kShort,                   .code = 14,                 .timeout_ms = 5000,  .reader = write_command};

// Reads what kVoltmetreStart set going: channel 1 starts with code 1 and reads with 3, channel 2
// starts with 2 and reads with 4. reply_words_usb is left at 0, which means the same nine words
// are asked for on an ISA and a USB card.
constexpr CommandRow kVoltmetreResultats   {.name = "VOLTMETRE_RESULTATS",      .banner = kLong,  .check = channel, .code = 3,  .code_ch2 = 4,  .timeout_ms = 10000, .reader = read_results,  .reply_words = 9};
constexpr CommandRow kAmperemetreResultats {.name = "AMPEREMETRE_RESULTATS",    .banner = kLong,  .check = channel, .code = 7,  .code_ch2 = 8,  .timeout_ms = 10000, .reader = read_results,  .reply_words = 9};
constexpr CommandRow kAmperemetreResultatsShunt{.name = "AMPEREMETRE_RESULTATS_SHUNT", .banner = kLong,             .code = 14,                 .timeout_ms = 10000, .reader = read_results,  .reply_words = 9};
constexpr CommandRow kOhmmetreResultats    {.name = "OHMMETRE_RESULTATS",       .banner = kLong,                    .code = 10,                 .timeout_ms = 10000, .reader = read_results,  .reply_words = 6};
constexpr CommandRow kVdiodeResultats      {.name = "VDIODE_RESULTATS",         .banner = kLong,                    .code = 12,                 .timeout_ms = 5000,  .reader = read_results,  .reply_words = 5};
// The one block read in this table. Here reply_words counts the header words copied into the
// record, not result words, and may not exceed kBlockHeaderWords. This reader stages no parameter
// words, so naming any in the row would stop the build.
constexpr CommandRow kTransducteurResultats{.name = "TRANSDUCTEUR_RESULTATS",   .banner = kLong,                    .code = 83,                 .timeout_ms = 10000, .reader = read_scope,    .reply_words = 9};
constexpr CommandRow kCtnResultatsV1       {.name = "CTN_RESULTATS_V1",         .banner = kShort,                   .code = 18,                 .timeout_ms = 5000,  .reader = read_results,  .reply_words = 4};
constexpr CommandRow kThermocoupleResultatsV1{.name = "THERMOCOUPLE_RESULTATS_V1", .banner = kShort,                .code = 15,                 .timeout_ms = 5000,  .reader = read_results,  .reply_words = 4};
constexpr CommandRow kThermocoupleResultatsV2{.name = "THERMOCOUPLE_RESULTATS_V2", .banner = kShort,                .code = 16,                 .timeout_ms = 5000,  .reader = read_results,  .reply_words = 4};
// clang-format on

constexpr CommandRow kRows[] = {kVoltmetreStart,
                                kAmperemetreStart,
                                kAmperemetreStartShunt,
                                kOhmmetreStart,
                                kVdiodeStart,
                                kRazMinmax,
                                kZeroRelatif,
                                kStopMultimetre,
                                kTransducteurStart,
                                kCtnStartV1,
                                kThermocoupleStartV1,
                                kThermocoupleStartV2,
                                kVoltmetreResultats,
                                kAmperemetreResultats,
                                kAmperemetreResultatsShunt,
                                kOhmmetreResultats,
                                kVdiodeResultats,
                                kTransducteurResultats,
                                kCtnResultatsV1,
                                kThermocoupleResultatsV1,
                                kThermocoupleResultatsV2};
// Checks each listed row at compile time, and a broken rule stops the build with its name in the
// message. A new row should be added to the list too; one left out is checked only once an export
// uses it through RowBody::run.
static_assert(rows_are_sound(kRows));

} // namespace
} // namespace kalvesta

using namespace kalvesta;

// clang-format off
KV_EXPORT int32_t KALVESTA_CALL _VOLTMETRE_START(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kVoltmetreStart>(board, voie, nullptr, p1, p2, p3, p4, p5); }
// The row is the template argument, and the compiler checks only that the number of words fits it.
// Naming kVoltmetreStart here would still build, since both rows take five words, but would send
// codes 1 and 2 instead of 5 and 6. The null pointer is the unused output: write_command rows skip
// the null check.
KV_EXPORT int32_t KALVESTA_CALL _AMPEREMETRE_START(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) { return run_command<kAmperemetreStart>(board, voie, nullptr, p1, p2, p3, p4, p5); }
// kNoChannel fills the channel argument that this row never looks at. It is 0, so a row with
// Check::channel would reject it with kBadArgument; such a row needs its export to take voie.
KV_EXPORT int32_t KALVESTA_CALL _AMPEREMETRE_START_SHUNT(uint32_t board, int32_t p1, int32_t p2, int32_t p3) { return run_command<kAmperemetreStartShunt>(board, kNoChannel, nullptr, p1, p2, p3); }
KV_EXPORT int32_t KALVESTA_CALL _OHMMETRE_START(uint32_t board, int32_t p1, int32_t p2, int32_t p3) { return run_command<kOhmmetreStart>(board, kNoChannel, nullptr, p1, p2, p3); }
KV_EXPORT int32_t KALVESTA_CALL _VDIODE_START(uint32_t board, int32_t p1) { return run_command<kVdiodeStart>(board, kNoChannel, nullptr, p1); }
KV_EXPORT int32_t KALVESTA_CALL _RAZ_MINMAX(uint32_t board, int32_t voie) { return run_command<kRazMinmax>(board, voie, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _ZERO_RELATIF(uint32_t board, int32_t voie) { return run_command<kZeroRelatif>(board, voie, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _STOP_MULTIMETRE(uint32_t board, int32_t voie) { return run_command<kStopMultimetre>(board, voie, nullptr); }
// Passes two words only. The trailing zero comes from the row, and adding it here would fail the
// word-count assertion.
KV_EXPORT int32_t KALVESTA_CALL _TRANSDUCTEUR_START(uint32_t board, int32_t p1, int32_t p2) { return run_command<kTransducteurStart>(board, kNoChannel, nullptr, p1, p2); }
KV_EXPORT int32_t KALVESTA_CALL _CTN_START_V1(uint32_t board) { return run_command<kCtnStartV1>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _THERMOCOUPLE_START_V1(uint32_t board) { return run_command<kThermocoupleStartV1>(board, kNoChannel, nullptr); }
KV_EXPORT int32_t KALVESTA_CALL _THERMOCOUPLE_START_V2(uint32_t board) { return run_command<kThermocoupleStartV2>(board, kNoChannel, nullptr); }

// The channel is checked before the pointer, so voie 3 with a null result gives kBadArgument,
// while voie 1 with a null result gives kNullOrCount. Neither reaches the transport call.
KV_EXPORT int32_t KALVESTA_CALL _VOLTMETRE_RESULTATS(uint32_t board, int32_t voie, int32_t* result) { return run_command<kVoltmetreResultats>(board, voie, result); }
KV_EXPORT int32_t KALVESTA_CALL _AMPEREMETRE_RESULTATS(uint32_t board, int32_t voie, int32_t* result) { return run_command<kAmperemetreResultats>(board, voie, result); }
KV_EXPORT int32_t KALVESTA_CALL _AMPEREMETRE_RESULTATS_SHUNT(uint32_t board, int32_t* result) { return run_command<kAmperemetreResultatsShunt>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _OHMMETRE_RESULTATS(uint32_t board, int32_t* result) { return run_command<kOhmmetreResultats>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _VDIODE_RESULTATS(uint32_t board, int32_t* result) { return run_command<kVdiodeResultats>(board, kNoChannel, result); }
// Takes a record instead of a word array because its row uses read_scope. The pointer is passed on
// as void*, so the compiler can't tell when the parameter type and the row's reader disagree;
// change them together.
KV_EXPORT int32_t KALVESTA_CALL _TRANSDUCTEUR_RESULTATS(uint32_t board, KalvestaBlockRecord* record) { return run_command<kTransducteurResultats>(board, kNoChannel, record); }
KV_EXPORT int32_t KALVESTA_CALL _CTN_RESULTATS_V1(uint32_t board, int32_t* result) { return run_command<kCtnResultatsV1>(board, kNoChannel, result); }
// This row and the V2 one have the same shape, with four reply words and no parameters, so
// exchanging them would compile and read with the other's code.
KV_EXPORT int32_t KALVESTA_CALL _THERMOCOUPLE_RESULTATS_V1(uint32_t board, int32_t* result) { return run_command<kThermocoupleResultatsV1>(board, kNoChannel, result); }
KV_EXPORT int32_t KALVESTA_CALL _THERMOCOUPLE_RESULTATS_V2(uint32_t board, int32_t* result) { return run_command<kThermocoupleResultatsV2>(board, kNoChannel, result); }
// clang-format on
