// libFuzzer target over the virtual board's configuration reading (drivers/sim/config.cpp), which
// kalvesta-cli shares. The input is the file's text. Checked after each parse: every value
// is within what the board's arithmetic takes, and every message names the file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config.h"

namespace {

void expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> messages;
    const kalvesta::sim::Config config =
        kalvesta::sim::parse_config(std::string(reinterpret_cast<const char*>(data), size), "fuzz.ini", messages);
    expect(config.rolling_chunk >= 1 && config.rolling_chunk <= 1000, "rolling_chunk is 1 to 1000");
    expect(config.sample_rate > 0 && std::isfinite(config.sample_rate), "sample_rate is above 0");
    expect(config.resistance > 0 && std::isfinite(config.resistance), "resistance is above 0");
    for (const kalvesta::sim::ChannelSignal& channel : config.channels) {
        expect(std::isfinite(channel.dc) && std::isfinite(channel.amplitude) && std::isfinite(channel.frequency) &&
                   std::isfinite(channel.noise),
               "channel values are finite");
        expect(channel.amplitude >= 0 && channel.frequency >= 0 && channel.noise >= 0, "channel values not negative");
    }
    for (const std::string& message : messages) {
        expect(message.rfind("kalvesta-sim: fuzz.ini:", 0) == 0, "a message names the file and line");
    }
    return 0;
}
