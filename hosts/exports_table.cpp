// Every export of kalvesta.h, one row each: the kinds of its arguments in order. The row's
// adapter comes from the declared C type, and the compiler checks that each kind fits the
// type of its parameter, so a row cannot disagree with the header.
#include "exports_table.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace kalvesta::cli {
namespace {

template <ArgKind K> struct KindType;
template <> struct KindType<ArgKind::board> { using type = std::uint32_t; };
template <> struct KindType<ArgKind::channel> { using type = std::int32_t; };
template <> struct KindType<ArgKind::selector> { using type = std::uint32_t; };
template <> struct KindType<ArgKind::word> { using type = std::int32_t; };
template <> struct KindType<ArgKind::uword> { using type = std::uint32_t; };
template <> struct KindType<ArgKind::text_in> { using type = const char*; };
template <> struct KindType<ArgKind::bytes_in> { using type = const std::uint8_t*; };
template <> struct KindType<ArgKind::byte_count> { using type = std::uint32_t; };
template <> struct KindType<ArgKind::result_words> { using type = std::int32_t*; };
template <> struct KindType<ArgKind::block_record> { using type = KalvestaBlockRecord*; };
template <> struct KindType<ArgKind::data_record> { using type = KalvestaDataRecord*; };
template <> struct KindType<ArgKind::roll_record> { using type = KalvestaRollRecord*; };
template <> struct KindType<ArgKind::roll_record_v1v2> { using type = KalvestaRollRecordV1V2*; };
template <> struct KindType<ArgKind::text_out> { using type = char*; };
template <> struct KindType<ArgKind::bytes_out> { using type = std::uint8_t*; };
template <> struct KindType<ArgKind::serial_reply> { using type = std::uint8_t**; };
template <> struct KindType<ArgKind::serial_size> { using type = std::uint32_t*; };
template <> struct KindType<ArgKind::driver_count> { using type = std::uint32_t*; };

template <ArgSpec... Kinds, typename... A> constexpr bool kinds_fit(std::int32_t(KALVESTA_CALL*)(A...)) {
    static_assert(sizeof...(A) == sizeof...(Kinds), "a row lists one kind per parameter");
    return (std::is_same_v<A, typename KindType<Kinds.kind>::type> && ...);
}

// At most one byte list per export, and a byte count only next to one.
template <ArgSpec... Kinds> constexpr bool byte_count_has_bytes() {
    const int lists = ((Kinds.kind == ArgKind::bytes_in ? 1 : 0) + ... + 0);
    const int counts = ((Kinds.kind == ArgKind::byte_count ? 1 : 0) + ... + 0);
    return lists <= 1 && counts == lists;
}

template <ArgSpec... Kinds> struct ArgList { static constexpr std::array<ArgSpec, sizeof...(Kinds)> value{Kinds...}; };

template <typename Fn, ArgSpec... Kinds> constexpr ExportSpec row(std::string_view name) {
    static_assert(kinds_fit<Kinds...>(static_cast<Fn*>(nullptr)), "a kind does not fit its parameter type");
    static_assert(byte_count_has_bytes<Kinds...>(), "a byte count goes with one byte list");
    return ExportSpec{name, ArgList<Kinds...>::value, &AdapterFor<Fn>::invoke};
}

constexpr ExportSpec succeeds_with(ExportSpec signature, std::int32_t success,
                                   std::int32_t also = ExportSpec::no_second_success) {
    signature.success = success;
    signature.also_success = also;
    return signature;
}

constexpr ArgSpec B{ArgKind::board};
constexpr ArgSpec CH{ArgKind::channel};
constexpr ArgSpec SEL{ArgKind::selector};
constexpr ArgSpec W{ArgKind::word};
constexpr ArgSpec U{ArgKind::uword};
constexpr ArgSpec TEXT_IN{ArgKind::text_in};
constexpr ArgSpec TEXT_IN_OR_NULL{ArgKind::text_in, nullable_text};
constexpr ArgSpec BYTES_IN{ArgKind::bytes_in};
constexpr ArgSpec BYTE_COUNT{ArgKind::byte_count};
constexpr ArgSpec ROLL{ArgKind::roll_record};
constexpr ArgSpec ROLL_V1V2{ArgKind::roll_record_v1v2};
constexpr ArgSpec TEXT_OUT{ArgKind::text_out};
constexpr ArgSpec BYTES_OUT{ArgKind::bytes_out};
constexpr ArgSpec SERIAL_REPLY{ArgKind::serial_reply};
constexpr ArgSpec SERIAL_SIZE{ArgKind::serial_size};
constexpr ArgSpec DRIVERS{ArgKind::driver_count};

constexpr ArgSpec words(std::uint16_t count) { return {ArgKind::result_words, count}; }
constexpr ArgSpec block(std::uint16_t header, std::uint16_t header_usb = 0, std::uint8_t channels = 1) {
    return {ArgKind::block_record, header, header_usb == 0 ? header : header_usb, channels};
}
constexpr ArgSpec block_v1v2(std::uint16_t header, std::uint16_t header_usb = 0) {
    return block(header, header_usb, 2);
}
constexpr ArgSpec data(std::uint16_t header) { return {ArgKind::data_record, header, header}; }

// The rolling reads also deliver their samples with the board's ready status 44.
constexpr std::int32_t roll_ready = 44;

#define KALVESTA_ROW(NAME, ...) row<decltype(NAME) __VA_OPT__(, ) __VA_ARGS__>(#NAME)

constexpr auto table = std::to_array<ExportSpec>({
    // Board lifecycle
    KALVESTA_ROW(_WAITBOARDINIT, U, U, DRIVERS),
    KALVESTA_ROW(_APPLI_START, B, TEXT_IN),
    KALVESTA_ROW(_RESETBOARD, B),
    KALVESTA_ROW(_CLOSEBOARD),
    // The driver's own clean-up result, passed through: the driver answers 1 for success.
    succeeds_with(KALVESTA_ROW(_CLEANUPMEAS), 1),

    // Multimeter, transducer, thermistor, thermocouple
    KALVESTA_ROW(_VOLTMETRE_START, B, CH, W, W, W, W, W),
    KALVESTA_ROW(_AMPEREMETRE_START, B, CH, W, W, W, W, W),
    KALVESTA_ROW(_AMPEREMETRE_START_SHUNT, B, W, W, W),
    KALVESTA_ROW(_OHMMETRE_START, B, W, W, W),
    KALVESTA_ROW(_VDIODE_START, B, W),
    KALVESTA_ROW(_RAZ_MINMAX, B, CH),
    KALVESTA_ROW(_ZERO_RELATIF, B, CH),
    KALVESTA_ROW(_STOP_MULTIMETRE, B, CH),
    KALVESTA_ROW(_TRANSDUCTEUR_START, B, W, W),
    KALVESTA_ROW(_CTN_START_V1, B),
    KALVESTA_ROW(_THERMOCOUPLE_START_V1, B),
    KALVESTA_ROW(_THERMOCOUPLE_START_V2, B),
    KALVESTA_ROW(_VOLTMETRE_RESULTATS, B, CH, words(9)),
    KALVESTA_ROW(_AMPEREMETRE_RESULTATS, B, CH, words(9)),
    KALVESTA_ROW(_AMPEREMETRE_RESULTATS_SHUNT, B, words(9)),
    KALVESTA_ROW(_OHMMETRE_RESULTATS, B, words(6)),
    KALVESTA_ROW(_VDIODE_RESULTATS, B, words(5)),
    KALVESTA_ROW(_TRANSDUCTEUR_RESULTATS, B, block(9)),
    KALVESTA_ROW(_CTN_RESULTATS_V1, B, words(4)),
    KALVESTA_ROW(_THERMOCOUPLE_RESULTATS_V1, B, words(4)),
    KALVESTA_ROW(_THERMOCOUPLE_RESULTATS_V2, B, words(4)),

    // Oscilloscope
    KALVESTA_ROW(_SCOPE_INIT_ACQUIS, B, CH, W, W, W, W, W),
    KALVESTA_ROW(_SCOPE_INIT_ACQUIS_V1V2, B, W, W, W, W, W, W, W, W),
    KALVESTA_ROW(_SCOPE_RUN, B, SEL),
    KALVESTA_ROW(_SCOPE_STOP, B, SEL),
    KALVESTA_ROW(_SCOPE_AMP_INIT_ACQUIS, B, CH, W, W, W, W, W),
    KALVESTA_ROW(_SCOPE_AMP_INIT_ACQUIS_V1V2, B, W, W, W, W, W, W, W, W),
    KALVESTA_ROW(_SCOPE_AMP_RUN, B, SEL),
    KALVESTA_ROW(_SCOPE_AMP_STOP, B, SEL),
    KALVESTA_ROW(_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2, B, W, W, W, W, W, W, W, W),
    KALVESTA_ROW(_START_SCOPE_MEASURE, B, W, W, W, W, W, W, W, W),
    KALVESTA_ROW(_SCOPE_RESULTATS, B, CH, block(2, 3)),
    KALVESTA_ROW(_SCOPE_RESULTATS_V1V2, B, block_v1v2(4, 6)),
    KALVESTA_ROW(_SCOPE_AMP_RESULTATS, B, CH, block(2)),
    KALVESTA_ROW(_SCOPE_AMP_RESULTATS_V1V2, B, block_v1v2(4)),
    KALVESTA_ROW(_SCOPE_AMP_OFFSET, B, CH, block(2)),
    KALVESTA_ROW(_SCOPE_VOLT_AMP_RESULTATS_V1V2, B, block_v1v2(4)),
    KALVESTA_ROW(_SCOPE_RESULT_MEASURE, B, block(7)),

    // Rolling acquisition
    KALVESTA_ROW(_START_ROLLING, B, CH, W, W, W),
    KALVESTA_ROW(_START_ROLLING_V1V2, B, W, W, W, W, W),
    KALVESTA_ROW(_START_ROLLING_OHM, B, W, W, W),
    KALVESTA_ROW(_START_ROLLING_MEASURE, B, W, W, W, W, W),
    succeeds_with(KALVESTA_ROW(_ROLLING_RESULTATS, B, CH, ROLL), 0, roll_ready),
    succeeds_with(KALVESTA_ROW(_READ_ROLLING_OHM, B, ROLL), 0, roll_ready),
    succeeds_with(KALVESTA_ROW(_ROLLING_RESULTATS_V1V2, B, ROLL_V1V2), 0, roll_ready),
    succeeds_with(KALVESTA_ROW(_ROLLING_RESULT_MEASURE, B, ROLL_V1V2), 0, roll_ready),

    // Calibration and offsets
    KALVESTA_ROW(_CALIBRAGE_RT, B, CH, words(9), W, W),
    KALVESTA_ROW(_CALIBRAGE, B, CH, words(9), W, W),
    KALVESTA_ROW(_CALIBRAGE_AMP, B, words(9), W, W),
    KALVESTA_ROW(_OFFSET_CURRENT_PROBE, B, CH),
    KALVESTA_ROW(_OFFSET_OHM, B, block(1), W),
    KALVESTA_ROW(_MEMO_CALIBRAGE, B),
    KALVESTA_ROW(_CLEAR_CALIB, B, W),

    // Board control
    KALVESTA_ROW(_CDE_MUX, B, W, W, W, W, W),
    KALVESTA_ROW(_CDE_RELAIS, B, W, W, W, W, W),
    KALVESTA_ROW(_CDE_LATCH, B, W, W, W),
    KALVESTA_ROW(_CDE_SEL_FILLE, B, W, W),
    KALVESTA_ROW(_START_GENE_FONCTION, B, W, W, W, W),
    KALVESTA_ROW(_STOP_GENE_FONCTION, B),
    KALVESTA_ROW(_IDLE_80C166, B),
    KALVESTA_ROW(_POWER_DOWN_80C166, B),
    KALVESTA_ROW(_READ_PORT_MIC, B, words(1), W),
    KALVESTA_ROW(_WRITE_PORT_MIC, B, words(1), W, W),
    KALVESTA_ROW(_CONTROL_SUPP_GND, B, words(1)),

    // Auxiliary measurements
    KALVESTA_ROW(_MESURE_ANA_EXT, B, words(1), W),
    KALVESTA_ROW(_MESURE_ANAMIC, B, words(1), W),
    KALVESTA_ROW(_TEST_VBAT, B, words(1)),
    KALVESTA_ROW(_MES_VBAT, B, words(1)),
    KALVESTA_ROW(_MES_PONT_SO2, B, words(1)),
    KALVESTA_ROW(_MES_DIFF_SO2, B, words(1)),
    KALVESTA_ROW(_MES_420MA, B, words(1)),
    KALVESTA_ROW(_RECO_CABLES, B, words(5)),
    KALVESTA_ROW(_START_MESURE_DENT, B, W, W, W),
    KALVESTA_ROW(_READ_MESURE_DENT, B, words(1)),
    KALVESTA_ROW(_STOP_MESURE_DENT, B),
    KALVESTA_ROW(_START_MESURE_ALL, B, W, W, W),
    KALVESTA_ROW(_READ_MESURE_ALL, B, block(2)),
    KALVESTA_ROW(_STOP_MESURE_ALL, B),
    KALVESTA_ROW(_START_TRANSPONDEUR, B, W, W, W, W, W),
    KALVESTA_ROW(_READ_TRANSPONDEUR, B, data(1), W),
    KALVESTA_ROW(_START_MESURE_DIESEL, B),
    KALVESTA_ROW(_STOP_MESURE_DIESEL, B),
    KALVESTA_ROW(_READ_MESURE_DIESEL, B, block(3)),

    // Firmware information, EEPROM, RAM self-test, downloads
    KALVESTA_ROW(_INFO_BOOT, B, TEXT_OUT),
    KALVESTA_ROW(_INFO_APPLI, B, TEXT_OUT),
    KALVESTA_ROW(_INFO_APPLI_ENCOURS, B, TEXT_OUT),
    succeeds_with(KALVESTA_ROW(_AUTOTEST_RAM, B, TEXT_IN_OR_NULL, BYTES_OUT), 1),
    KALVESTA_ROW(_READ_EEPROM, B, BYTES_OUT, W, W),
    KALVESTA_ROW(_WRITE_EEPROM, B, BYTES_IN, BYTE_COUNT),
    KALVESTA_ROW(_WRITE_EEPROM_EXP, B, BYTES_IN, U, BYTE_COUNT),
    KALVESTA_ROW(_DOWNLOAD_APPLI),
    KALVESTA_ROW(_PROGRAM_EPLD),
    succeeds_with(KALVESTA_ROW(_IS_APPLI_DOWNLOADABLE), 1),
    succeeds_with(KALVESTA_ROW(_IS_BOOT_DOWNLOADABLE), 1),

    // Serial pass-through
    KALVESTA_ROW(_OPEN_UART_COM, B, W),
    KALVESTA_ROW(_SEND_UART_COM, B, BYTES_IN, BYTE_COUNT),
    KALVESTA_ROW(_RECEIVE_UART_COM, B, SERIAL_REPLY, SERIAL_SIZE),
    KALVESTA_ROW(_CLOSE_UART_COM, B),
});

#undef KALVESTA_ROW

static_assert(table.size() == 103, "one row for every export of the library");

constexpr bool names_unique() {
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            if (table[i].name == table[j].name) {
                return false;
            }
        }
    }
    return true;
}
static_assert(names_unique(), "each export has one row");

} // namespace

std::span<const ExportSpec> all_exports() { return table; }

const ExportSpec* find_export(std::string_view name) {
    const auto* found =
        std::find_if(table.begin(), table.end(), [&](const ExportSpec& signature) { return signature.name == name; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace kalvesta::cli
