// How the virtual board answers one command: a table of handlers keyed by (class, code).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "board.h"

namespace kalvesta::sim {

struct Request {
    uint8_t command_class = 0;
    uint8_t code = 0;
    uint32_t data_size = 0;
    const uint8_t* payload = nullptr; // data_size bytes

    [[nodiscard]] uint32_t word_count() const { return data_size / 4; }
    // Parameter word i, or 0 when the payload has no such word.
    [[nodiscard]] int32_t word(uint32_t i) const {
        int32_t value = 0;
        if (i < word_count()) {
            std::memcpy(&value, payload + 4 * i, sizeof value);
        }
        return value;
    }
};

struct Reply {
    uint16_t status_comm = 0;
    std::vector<uint8_t> bytes;
    size_t serial_bytes = 0; // see PendingReply
};

inline constexpr uint16_t kStatusAccepted = 0;
inline constexpr uint16_t kStatusDone = 1;
inline constexpr uint16_t kStatusUnknownCommand = 2;
inline constexpr uint16_t kStatusWritten = 3;
inline constexpr uint16_t kStatusBadPayload = 4;
inline constexpr uint16_t kStatusNotStored = 5;

// The board's answer to a command it received.
Reply answer(Board& b, const Request& request);

// Little-endian words, as the board puts them on the wire.
void append_word(std::vector<uint8_t>& bytes, int32_t word);
Reply words_reply(const std::vector<int32_t>& words);

using Handler = Reply (*)(Board&, const Request&);

// Multimeter, sensors, calibration, board control (meter_answers.cpp).
Reply start_meter(Board&, const Request&);
Reply read_meter(Board&, const Request&);
Reply read_ohmmeter(Board&, const Request&);
Reply read_diode(Board&, const Request&);
Reply read_thermistor(Board&, const Request&);
Reply read_thermocouple(Board&, const Request&);
Reply shunt_or_thermocouple(Board&, const Request&);
Reply reset_extremes(Board&, const Request&);
Reply take_relative_zero(Board&, const Request&);
Reply stop_meter(Board&, const Request&);
Reply calibrate(Board&, const Request&);
Reply store_calibration(Board&, const Request&);
Reply clear_calibration(Board&, const Request&);
Reply read_analogue_input(Board&, const Request&);
Reply read_constant(Board&, const Request&);
Reply start_teeth(Board&, const Request&);
Reply stop_teeth(Board&, const Request&);
Reply read_teeth(Board&, const Request&);
Reply recognise_cables(Board&, const Request&);
Reply accept(Board&, const Request&);

// Scope, block reads and rolling acquisitions (capture_answers.cpp).
Reply set_up_capture(Board&, const Request&);
Reply read_capture(Board&, const Request&);
Reply read_transponder(Board&, const Request&);
Reply transducer_or_transponder(Board&, const Request&);
Reply volt_amp_or_port_read(Board&, const Request&);
Reply volt_amp_or_port_write(Board&, const Request&);
Reply start_rolling(Board&, const Request&);
Reply read_rolling(Board&, const Request&);

// System commands: information, EEPROM, RAM self-test, serial port (system_answers.cpp).
Reply information(Board&, const Request&);
Reply self_test(Board&, const Request&);
Reply write_eeprom(Board&, const Request&);
Reply write_eeprom_extended(Board&, const Request&);
Reply read_eeprom(Board&, const Request&);
Reply open_serial(Board&, const Request&);
Reply send_serial(Board&, const Request&);
Reply receive_serial(Board&, const Request&);
Reply close_serial(Board&, const Request&);

// Port read and write (meter_answers.cpp), reached through codes 96 and 97.
Reply read_port(Board&, const Request&);
Reply write_port(Board&, const Request&);

} // namespace kalvesta::sim
