#include "signals.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace kalvesta::sim {

uint64_t Noise::next() {
    // splitmix64: tiny, fast and identical everywhere, unlike the standard distributions.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Noise::gaussian() {
    // Box-Muller over two uniforms in (0, 1]; the second value of the pair is dropped to
    // keep no state besides the generator's.
    const double u1 = (static_cast<double>(next() >> 11) + 1.0) / 9007199254740992.0;
    const double u2 = static_cast<double>(next() >> 11) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double signal_volts(const ChannelSignal& channel, double t, Noise& noise) {
    double volts = channel.dc + channel.amplitude * std::sin(2.0 * std::numbers::pi * channel.frequency * t);
    if (channel.noise > 0.0) {
        volts += channel.noise * noise.gaussian();
    }
    return volts;
}

int16_t to_sample(double units) {
    const double rounded = std::round(units);
    if (!(rounded > -32768.0)) { // NaN clamps low too
        return std::numeric_limits<int16_t>::min();
    }
    return rounded >= 32767.0 ? std::numeric_limits<int16_t>::max() : static_cast<int16_t>(rounded);
}

int32_t to_word(double units) {
    const double rounded = std::round(units);
    if (!(rounded > -2147483648.0)) {
        return INT32_MIN;
    }
    return rounded >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(rounded);
}

} // namespace kalvesta::sim
