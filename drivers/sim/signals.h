// The channels' signals and the 16-bit samples the virtual board makes of them.
#pragma once

#include <cstdint>

#include "config.h"

namespace kalvesta::sim {

// Seeded Gaussian noise: the same seed gives the same sequence on every platform.
class Noise {
  public:
    explicit Noise(uint64_t seed = 1) : state_(seed) {}
    double gaussian(); // mean 0, standard deviation 1

  private:
    uint64_t next();
    uint64_t state_;
};

// The signal in volts at board time t (seconds), noise included.
double signal_volts(const ChannelSignal& channel, double t, Noise& noise);

// A value in sample units (millivolts, microamperes, ohms) as a signed 16-bit sample,
// rounded to the nearest and clamped.
int16_t to_sample(double units);

// A value as a 32-bit result word, rounded to the nearest and clamped.
int32_t to_word(double units);

} // namespace kalvesta::sim
