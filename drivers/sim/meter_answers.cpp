// The multimeter, the sensors, calibration and board control of the virtual board.
#include <algorithm>

#include "answers.h"

namespace kalvesta::sim {
namespace {

constexpr double kMicro = 1e6;          // volts to microvolts; volts across 1 kOhm to nanoamperes
constexpr double kAveragingStep = 1e-4; // seconds between the readings averaged into one result
constexpr int32_t kMaxAveraged = 100;

// The results code of the meter that a start command starts.
uint8_t started_meter(const Request& request) {
    switch (request.code) {
    case 1: return 3;
    case 2: return 4;
    case 5: return 7;
    case 6: return 8;
    case 9: return 10;
    case 11: return 12;
    case 13: return request.word_count() > 0 ? 14 : 15; // shunt ammeter, or thermocouple 1
    case 14: return 16;
    case 17: return 18;
    default: return 0;
    }
}

uint8_t voltmeter(int channel) { return static_cast<uint8_t>(2 + channel); }
uint8_t ammeter(int channel) { return static_cast<uint8_t>(6 + channel); }

// A fresh reading of the channel in microvolts (or nanoamperes: the same number).
int32_t measure(Board& b, int channel, int32_t averaged) {
    const int32_t count = std::clamp(averaged, 1, kMaxAveraged);
    const ChannelSignal& signal = b.config.channels[static_cast<size_t>(channel - 1)];
    double sum = 0.0;
    for (int32_t k = 0; k < count; ++k) {
        sum += signal_volts(signal, seconds(b.time_us) + k * kAveragingStep, b.noise);
    }
    return to_word(sum / count * kMicro);
}

Meter& counted_read(Board& b, uint8_t code) {
    Meter& meter = b.meters[code];
    ++meter.readings;
    return meter;
}

} // namespace

Reply accept(Board&, const Request&) { return Reply{}; }

Reply start_meter(Board& b, const Request& request) {
    Meter meter;
    meter.started = true;
    for (uint32_t i = 0; i < meter.start_words.size(); ++i) {
        meter.start_words[i] = request.word(i);
    }
    b.meters[started_meter(request)] = meter;
    return Reply{};
}

Reply read_meter(Board& b, const Request& request) {
    const int channel = request.code == 4 || request.code == 8 ? 2 : 1;
    Meter& meter = counted_read(b, request.code);
    // A large configured signal may give words at both ends of the range: the difference
    // clamps as a measured word does.
    const int32_t value = to_word(static_cast<double>(measure(b, channel, meter.start_words[0])) - meter.zero);
    meter.minimum = meter.have_extremes ? std::min(meter.minimum, value) : value;
    meter.maximum = meter.have_extremes ? std::max(meter.maximum, value) : value;
    meter.have_extremes = true;
    return words_reply({value, meter.minimum, meter.maximum, meter.zero, meter.readings, channel, meter.start_words[0],
                        meter.start_words[1], meter.start_words[2]});
}

Reply shunt_or_thermocouple(Board& b, const Request& request) {
    // Code 14 is both the shunt ammeter's results and the start of thermocouple 2, with no
    // words either way: the board does both, and the library keeps what it asked for.
    start_meter(b, request);
    return read_meter(b, request);
}

Reply read_ohmmeter(Board& b, const Request& request) {
    const Meter& meter = counted_read(b, request.code);
    return words_reply({to_word(b.config.resistance * 1000.0), meter.readings, meter.start_words[0],
                        meter.start_words[1], meter.start_words[2], 0});
}

Reply read_diode(Board& b, const Request& request) {
    const Meter& meter = counted_read(b, request.code);
    return words_reply({650000, meter.readings, meter.start_words[0], 0, 0});
}

Reply read_thermistor(Board& b, const Request& request) {
    const Meter& meter = counted_read(b, request.code);
    return words_reply({25000, 10000, meter.readings, 0});
}

Reply read_thermocouple(Board& b, const Request& request) {
    const Meter& meter = counted_read(b, request.code);
    return words_reply({25000, 25000, meter.readings, request.code == 15 ? 1 : 2});
}

Reply reset_extremes(Board& b, const Request& request) {
    const int channel = request.code - 18;
    for (const uint8_t code : {voltmeter(channel), ammeter(channel)}) {
        b.meters[code].have_extremes = false;
    }
    return Reply{};
}

Reply take_relative_zero(Board& b, const Request& request) {
    const int channel = request.code - 20;
    for (const uint8_t code : {voltmeter(channel), ammeter(channel)}) {
        Meter& meter = b.meters[code];
        meter.zero = measure(b, channel, meter.start_words[0]);
    }
    return Reply{};
}

Reply stop_meter(Board& b, const Request& request) {
    const int channel = request.code - 22;
    b.meters.erase(voltmeter(channel));
    b.meters.erase(ammeter(channel));
    return Reply{};
}

Reply calibrate(Board& b, const Request& request) {
    const int channel = request.code == 43 ? 0 : request.code == 40 || request.code == 104 ? 1 : 2;
    return words_reply({0, channel, request.word(0), request.word(1), 1000000, 0, b.calibration_stored ? 1 : 0, 0, 0});
}

Reply store_calibration(Board& b, const Request&) {
    b.calibration_stored = true;
    return Reply{};
}

Reply clear_calibration(Board& b, const Request&) {
    b.calibration_stored = false;
    return Reply{};
}

Reply read_analogue_input(Board& b, const Request& request) {
    const int32_t input = request.word(0);
    return words_reply({input == 1 || input == 2 ? measure(b, input, 1) : 0});
}

Reply read_constant(Board&, const Request& request) {
    switch (request.code) {
    case 52:                              // 4-20 mA loop, microamperes
    case 53: return words_reply({12000}); // battery, millivolts
    case 54: return words_reply({1250});  // SO2 bridge, microvolts
    case 55: return words_reply({125});   // SO2 differential, microvolts
    default: return words_reply({0});     // 66: ground present
    }
}

Reply start_teeth(Board& b, const Request&) {
    b.teeth_started = true;
    return Reply{};
}

Reply stop_teeth(Board& b, const Request&) {
    b.teeth_started = false;
    return Reply{};
}

Reply read_teeth(Board& b, const Request&) { return words_reply({b.teeth_started ? 60 : 0}); }

Reply recognise_cables(Board& b, const Request&) {
    if (b.config.card == CardKind::Isa) {
        return words_reply({1, 2, 0, 0});
    }
    return words_reply({1, 2, 0, 0, 0});
}

Reply read_port(Board& b, const Request& request) {
    const auto port = static_cast<uint32_t>(request.word(0));
    if (port >= kPorts) {
        return Reply{kStatusBadPayload, {}, 0};
    }
    return words_reply({b.ports[port]});
}

Reply write_port(Board& b, const Request& request) {
    const auto port = static_cast<uint32_t>(request.word(0));
    if (port >= kPorts) {
        return Reply{kStatusBadPayload, {}, 0};
    }
    b.ports[port] = request.word(1);
    return words_reply({b.ports[port]});
}

} // namespace kalvesta::sim
