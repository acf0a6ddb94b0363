/*
 * Finds the function that answers a command sent to the virtual board. The rows below are spread
 * at compile time into a table of two classes by 256 codes, so a lookup is one index and no
 * search, and the build fails if the rows are out of order or repeated. A pair without a row gets
 * the unknown-command status; otherwise the handler works on the board passed in and returns the
 * reply. The word helpers build reply bytes from 32-bit values.
 */
#include "answers.h"

#include <array>

namespace kalvesta::sim {
namespace {

// Several codes may share a handler, which can tell them apart because it is given the whole
// request, code included.
struct Row {
    uint8_t command_class;
    uint8_t code;
    Handler handler;
};

// The class values index kHandlers directly, and kMeasure serves as the highest one in the checks
// below. A further class needs those checks and the first dimension of the table changed together.
constexpr uint8_t kSystem = 0;
constexpr uint8_t kMeasure = 1;

// Every command the library sends, in (class, code) order.
constexpr Row kRows[] = {
    {kSystem, 0, self_test},
    {kSystem, 8, write_eeprom},
    {kSystem, 9, read_eeprom},
    {kSystem, 12, write_eeprom_extended},
    {kSystem, 100, open_serial},
    {kSystem, 101, send_serial},
    {kSystem, 102, receive_serial},
    {kSystem, 103, close_serial},
    {kSystem, 250, information},
    {kSystem, 252, information},
    {kSystem, 255, information},

    {kMeasure, 1, start_meter}, // voltmeter
    {kMeasure, 2, start_meter},
    {kMeasure, 3, read_meter},
    {kMeasure, 4, read_meter},
    {kMeasure, 5, start_meter}, // ammeter
    {kMeasure, 6, start_meter},
    {kMeasure, 7, read_meter},
    {kMeasure, 8, read_meter},
    {kMeasure, 9, start_meter}, // ohmmeter
    {kMeasure, 10, read_ohmmeter},
    {kMeasure, 11, start_meter}, // diode
    {kMeasure, 12, read_diode},
    {kMeasure, 13, start_meter}, // shunt ammeter (3 words) or thermocouple 1 (none)
    {kMeasure, 14, shunt_or_thermocouple},
    {kMeasure, 15, read_thermocouple},
    {kMeasure, 16, read_thermocouple},
    {kMeasure, 17, start_meter}, // thermistor
    {kMeasure, 18, read_thermistor},
    {kMeasure, 19, reset_extremes},
    {kMeasure, 20, reset_extremes},
    {kMeasure, 21, take_relative_zero},
    {kMeasure, 22, take_relative_zero},
    {kMeasure, 23, stop_meter},
    {kMeasure, 24, stop_meter},
    {kMeasure, 25, recognise_cables},
    {kMeasure, 29, accept}, // idle
    {kMeasure, 30, accept}, // power down
    {kMeasure, 32, set_up_capture},
    {kMeasure, 33, set_up_capture},
    {kMeasure, 34, set_up_capture},
    {kMeasure, 35, accept}, // scope run
    {kMeasure, 36, accept}, // scope stop
    {kMeasure, 37, read_capture},
    {kMeasure, 38, read_capture},
    {kMeasure, 39, read_capture},
    {kMeasure, 40, calibrate},
    {kMeasure, 41, calibrate},
    {kMeasure, 42, store_calibration},
    {kMeasure, 43, calibrate},
    {kMeasure, 48, read_analogue_input},
    {kMeasure, 49, accept}, // relays
    {kMeasure, 50, accept}, // multiplexer, latch
    {kMeasure, 51, accept}, // daughter board
    {kMeasure, 52, read_constant},
    {kMeasure, 53, read_constant},
    {kMeasure, 54, read_constant},
    {kMeasure, 55, read_constant},
    {kMeasure, 56, accept}, // function generator
    {kMeasure, 57, accept},
    {kMeasure, 60, start_rolling},
    {kMeasure, 61, start_rolling},
    {kMeasure, 62, read_rolling},
    {kMeasure, 63, read_rolling},
    {kMeasure, 64, start_rolling},
    {kMeasure, 65, read_rolling},
    {kMeasure, 66, read_constant},
    {kMeasure, 67, accept}, // diesel start
    {kMeasure, 68, accept}, // diesel stop
    {kMeasure, 69, read_capture},
    {kMeasure, 70, clear_calibration},
    {kMeasure, 72, start_rolling},
    {kMeasure, 73, read_rolling},
    {kMeasure, 74, start_teeth},
    {kMeasure, 75, read_teeth},
    {kMeasure, 76, stop_teeth},
    {kMeasure, 77, accept}, // ALL start
    {kMeasure, 78, read_capture},
    {kMeasure, 79, accept}, // ALL stop
    {kMeasure, 80, accept}, // transducer start
    {kMeasure, 81, accept}, // current probe offset
    {kMeasure, 82, accept},
    {kMeasure, 83, transducer_or_transponder},
    {kMeasure, 84, read_transponder},
    {kMeasure, 85, read_capture},
    {kMeasure, 86, set_up_capture},
    {kMeasure, 87, set_up_capture},
    {kMeasure, 88, set_up_capture},
    {kMeasure, 89, accept}, // current scope run
    {kMeasure, 90, accept}, // current scope stop
    {kMeasure, 91, read_capture},
    {kMeasure, 92, read_capture},
    {kMeasure, 93, read_capture},
    {kMeasure, 94, read_capture},
    {kMeasure, 95, read_capture},
    {kMeasure, 96, volt_amp_or_port_read},
    {kMeasure, 97, volt_amp_or_port_write},
    {kMeasure, 99, read_analogue_input},
    {kMeasure, 104, calibrate},
    {kMeasure, 105, calibrate},
    {kMeasure, 112, start_rolling},
    {kMeasure, 113, read_rolling},
    {kMeasure, 128, set_up_capture},
    {kMeasure, 129, read_capture},
};

// Compares class * 256 + code: {kSystem, 255} is 255 and {kMeasure, 1} is 257, so the classes
// cannot overlap. Equal keys fail too, since a repeated pair would silently replace the earlier
// handler in kHandlers.
constexpr bool rows_ordered_and_unique() {
    for (size_t i = 1; i < std::size(kRows); ++i) {
        const int previous = kRows[i - 1].command_class * 256 + kRows[i - 1].code;
        if (previous >= kRows[i].command_class * 256 + kRows[i].code) {
            return false;
        }
    }
    // The table has room for classes 0 and 1 only, so a row of a higher class would index past it.
    for (const Row& row : kRows) {
        if (row.command_class > kMeasure) {
            return false;
        }
    }
    return true;
}
static_assert(rows_ordered_and_unique(), "answer rows: one per (class, code), in order");

// The empty braces set all slots to null before the rows are filled in. Pairs without a row, such
// as (1, 26), stay null, and answer relies on that.
constexpr std::array<std::array<Handler, 256>, 2> kHandlers = [] {
    std::array<std::array<Handler, 256>, 2> handlers{};
    for (const Row& row : kRows) {
        handlers[row.command_class][row.code] = row.handler;
    }
    return handlers;
}();

} // namespace

// Shifting makes the byte order independent of the host. The conversion to unsigned keeps the bit
// pattern: -2 is 0xFFFFFFFE and is appended as FE FF FF FF.
void append_word(std::vector<uint8_t>& bytes, int32_t word) {
    const auto value = static_cast<uint32_t>(word);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Gives four bytes for each word, and none for an empty list. The status stays 0, which is
// kStatusAccepted, so a handler that means another one has to set it on the result.
Reply words_reply(const std::vector<int32_t>& words) {
    Reply reply;
    for (const int32_t word : words) {
        append_word(reply.bytes, word);
    }
    return reply;
}

// The request only points to its payload, so those bytes have to stay valid until this returns.
Reply answer(Board& b, const Request& request) {
    // The class is tested before it is used as an index, because the table ends at kMeasure. The
    // code needs no test: a uint8_t cannot exceed 255, the last slot.
    const Handler handler =
        request.command_class <= kMeasure ? kHandlers[request.command_class][request.code] : nullptr;
    if (handler == nullptr) {
        // No handler has run at this point, so an unknown command leaves the board as it was.
        return Reply{kStatusUnknownCommand, {}, 0};
    }
    return handler(b, request);
}

} // namespace kalvesta::sim
