// Captures of the virtual board: scope and other block replies (a 36-byte header and the
// samples) and rolling acquisitions (header words where the card kind puts the counts).
#include <algorithm>
#include <array>

#include "answers.h"

namespace kalvesta::sim {
namespace {

constexpr size_t kHeaderWords = 9;
// The data part has this size whatever the sample count: it holds 1000 two-byte samples of one
// channel or 500 of each of two, and the bytes after the last sample stay 0.
constexpr size_t kBlockDataBytes = 2000;
constexpr size_t kTransponderBytes = 4000;
constexpr size_t kSecondChannelByte = 1000; // where channel 2 starts in a two-channel data part
constexpr int32_t kOneChannelCapacity = 1000;
constexpr int32_t kTwoChannelCapacity = 500;
// One factor serves both units: 1 V across 1 kOhm drives 1 mA, which is 1000 microamperes just as
// 1 V is 1000 millivolts.
constexpr double kUnitsPerVolt = 1000.0; // millivolts; microamperes across 1 kOhm

enum Unit : int32_t { kMillivolts = 1, kMicroamperes = 2, kVoltsAndAmperes = 3, kRawBytes = 4, kOhms = 5 };

struct Source {
    uint8_t code;     // results command
    uint8_t setup;    // the set-up command that shapes it, 0 for none
    int32_t channels; // bit 0 channel 1, bit 1 channel 2
    int32_t unit;
    bool signal_off; // offset reads: the noise alone
};

// read_capture takes the row of its code as given, so a code routed there needs a row here. The
// rows with set-up 0 have no command that shapes them and run on the defaults of CaptureSetup.
constexpr Source kSources[] = {
    {37, 32, 1, kMillivolts, false},   {38, 33, 2, kMillivolts, false},   {39, 34, 3, kMillivolts, false},
    {91, 86, 1, kMicroamperes, false}, {92, 87, 2, kMicroamperes, false}, {93, 88, 3, kMicroamperes, false},
    {94, 0, 1, kMicroamperes, true},   {95, 0, 2, kMicroamperes, true},   {97, 96, 3, kVoltsAndAmperes, false},
    {129, 128, 3, kMillivolts, false}, {83, 0, 1, kMillivolts, false},    {78, 0, 1, kMillivolts, false},
    {69, 0, 1, kMillivolts, false},    {85, 0, 1, kMillivolts, false},
};

const Source* source_of(uint8_t code) {
    for (const Source& source : kSources) {
        if (source.code == code) {
            return &source;
        }
    }
    return nullptr;
}

// A requested period above 0 wins; otherwise the sample rate decides, so 10000 Hz gives 1e6 /
// 10000 = 100 us. The lower bound of 1 matters for rates above 1 MHz: a period of 0 would put all
// samples at the same instant.
int32_t period_us(const Config& config, int32_t requested) {
    return requested > 0 ? requested : std::max(1, to_word(1e6 / config.sample_rate));
}

// A request outside 1 to capacity is replaced by the fallback, not clipped: with capacity 500 and
// fallback 100, a request for 600 gives 100 samples.
int32_t samples_per_channel(int32_t requested, int32_t fallback, int32_t capacity) {
    return requested > 0 && requested <= capacity ? requested : std::min(fallback, capacity);
}

// Channels count from 1. The signal is a copy, so blanking its level, amplitude and frequency for
// an offset read leaves the configuration as it was. A level of 0.5 V reaches to_sample as 500.
int16_t sample_at(Board& b, int channel, uint64_t time_us, bool signal_off) {
    ChannelSignal signal = b.config.channels[static_cast<size_t>(channel - 1)];
    if (signal_off) {
        signal = ChannelSignal{0.0, 0.0, 0.0, signal.noise};
    }
    return to_sample(signal_volts(signal, seconds(time_us), b.noise) * kUnitsPerVolt);
}

// Low byte first, whatever the host's byte order: -2 is 0xFFFE and is stored as FE, FF. The caller
// must have sized data already, since nothing grows here.
void put_sample(std::vector<uint8_t>& data, size_t at, int16_t sample) {
    const auto value = static_cast<uint16_t>(sample);
    data[at] = static_cast<uint8_t>(value);
    data[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Sample i belongs to the time t0 + i * period, multiplied in 64 bits so that a long capture does
// not overflow. When kept is given it collects the samples as numbers too, which spares
// read_capture from decoding the bytes for its mean and extremes.
void fill_channel(Board& b, std::vector<uint8_t>& data, size_t first_byte, int channel, uint64_t t0, int32_t period,
                  int32_t count, bool signal_off, std::vector<int16_t>* kept) {
    for (int32_t i = 0; i < count; ++i) {
        const int16_t sample =
            sample_at(b, channel, t0 + static_cast<uint64_t>(i) * static_cast<uint64_t>(period), signal_off);
        put_sample(data, first_byte + 2 * static_cast<size_t>(i), sample);
        if (kept != nullptr) {
            kept->push_back(sample);
        }
    }
}

Reply header_and_data(const std::array<int32_t, kHeaderWords>& header, const std::vector<uint8_t>& data) {
    Reply reply;
    for (const int32_t word : header) {
        append_word(reply.bytes, word);
    }
    reply.bytes.insert(reply.bytes.end(), data.begin(), data.end());
    return reply;
}

// Translates a start command into its results command, the key under which read_rolling looks for
// the acquisition. A code not listed lands on 113.
uint8_t rolling_of_start(uint8_t start_code) {
    switch (start_code) {
    case 60: return 62;
    case 61: return 63;
    case 64: return 65;
    case 72: return 73;
    default: return 113; // 112
    }
}

// Gives 0 for a set-up code without a row. No capture in the table has code 0, so a set-up stored
// there shapes nothing.
uint8_t capture_of_setup(uint8_t setup_code) {
    for (const Source& source : kSources) {
        if (source.setup == setup_code) {
            return source.code;
        }
    }
    return 0;
}

} // namespace

Reply set_up_capture(Board& b, const Request& request) {
    b.setups[capture_of_setup(request.code)] = CaptureSetup{request.word(0), request.word(1)};
    return Reply{};
}

// Samples start at the current board time. After a set-up of 200 us and 100 samples, code 37 fills
// data bytes 0 to 199 and covers 20 ms. Indexing the map gives a capture that was never set up a
// zeroed entry, hence the configured rate and full capacity.
Reply read_capture(Board& b, const Request& request) {
    const Source& source = *source_of(request.code);
    const CaptureSetup setup = b.setups[request.code];
    const bool both = source.channels == 3;
    const int32_t capacity = both ? kTwoChannelCapacity : kOneChannelCapacity;
    const int32_t count = samples_per_channel(setup.samples, capacity, capacity);
    const int32_t period = period_us(b.config, setup.period_us);
    const uint64_t t0 = b.time_us;

    std::vector<uint8_t> data(kBlockDataBytes, 0);
    std::vector<int16_t> first_channel;
    size_t first_byte = 0;
    for (int channel = 1; channel <= 2; ++channel) {
        // The numbers 1 and 2 are also the bits of their channels, so the loop variable serves as
        // the mask. A third channel would need a shift instead.
        if ((source.channels & channel) == 0) {
            continue;
        }
        // Only the first channel sampled is kept, so the mean and extremes of a two-channel
        // capture describe channel 1.
        fill_channel(b, data, first_byte, channel, t0, period, count, source.signal_off,
                     first_channel.empty() ? &first_channel : nullptr);
        first_byte += kSecondChannelByte;
    }
    double sum = 0.0;
    for (const int16_t sample : first_channel) {
        sum += sample;
    }
    // count is at least 1, so first_channel is not empty: both iterators can be dereferenced and
    // the mean does not divide by 0.
    const auto [low, high] = std::minmax_element(first_channel.begin(), first_channel.end());
    return header_and_data({count, period, source.channels, ++b.captures, source.unit, static_cast<int32_t>(t0),
                            to_word(sum / static_cast<double>(first_channel.size())), *low, *high},
                           data);
}

Reply read_transponder(Board& b, const Request& request) {
    std::vector<uint8_t> data(kTransponderBytes);
    for (size_t i = 0; i < data.size(); ++i) {
        // The bytes count up from the first request word and wrap at 256: from 250 they run to
        // 255, then go on with 0 and 1.
        data[i] = static_cast<uint8_t>(i + static_cast<uint32_t>(request.word(0)));
    }
    return header_and_data(
        {static_cast<int32_t>(data.size()), 0, 1, ++b.captures, kRawBytes, static_cast<int32_t>(b.time_us), 0, 0, 0},
        data);
}

Reply transducer_or_transponder(Board& b, const Request& request) {
    // 83 with five words starts the transponder; without words it reads the transducer.
    return request.word_count() > 0 ? accept(b, request) : read_capture(b, request);
}

Reply volt_amp_or_port_read(Board& b, const Request& request) {
    // 96 with one word reads a port; with eight it sets the voltage and current scope up.
    return request.word_count() == 1 ? read_port(b, request) : set_up_capture(b, request);
}

Reply volt_amp_or_port_write(Board& b, const Request& request) {
    // 97 with two words writes a port; without words it reads the voltage and current scope.
    return request.word_count() == 2 ? write_port(b, request) : read_capture(b, request);
}

Reply start_rolling(Board& b, const Request& request) {
    Rolling rolling;
    rolling.period_us = request.word(0);
    rolling.per_read = request.word(1);
    rolling.start_time_us = b.time_us;
    // A new start replaces a running acquisition of the same code, so its sample index and read
    // count begin at 0 again.
    b.rolling[rolling_of_start(request.code)] = rolling;
    return Reply{};
}

// Sample times follow from next_index, not from the moment of the read, so successive blocks join
// without gap or overlap. With 100 us and 100 samples per read, the second block begins at index
// 100, 10000 us after the start.
Reply read_rolling(Board& b, const Request& request) {
    const bool both = request.code == 65 || request.code == 113;
    const bool ohms = request.code == 73;
    const int channel = request.code == 63 ? 2 : 1;
    if (b.rolling.find(request.code) == b.rolling.end()) {
        b.rolling[request.code].start_time_us = b.time_us; // a read without a start starts it
    }
    Rolling& rolling = b.rolling[request.code];
    const int32_t count =
        samples_per_channel(rolling.per_read, b.config.rolling_chunk, both ? kTwoChannelCapacity : kOneChannelCapacity);
    const int32_t period = period_us(b.config, rolling.period_us);
    const uint64_t t0 = rolling.start_time_us + rolling.next_index * static_cast<uint64_t>(period);

    std::vector<uint8_t> data;
    if (both) {
        data.assign(kBlockDataBytes, 0);
        fill_channel(b, data, 0, 1, t0, period, count, false, nullptr);
        fill_channel(b, data, kSecondChannelByte, 2, t0, period, count, false, nullptr);
    } else {
        data.assign(2 * static_cast<size_t>(count), 0);
        for (int32_t i = 0; ohms && i < count; ++i) {
            put_sample(data, 2 * static_cast<size_t>(i), to_sample(b.config.resistance));
        }
        if (!ohms) {
            fill_channel(b, data, 0, channel, t0, period, count, false, nullptr);
        }
    }

    const int32_t reads = ++rolling.reads;
    const auto first_index = static_cast<int32_t>(rolling.next_index);
    rolling.next_index += static_cast<uint64_t>(count);
    const int32_t channels = both ? 3 : channel;
    const int32_t second_count = both ? count : 0;
    const int32_t unit = ohms ? kOhms : kMillivolts;

    std::array<int32_t, kHeaderWords> header{};
    // The count is word 2 for ISA and word 3 for the other kinds, where word 2 is the first index.
    // A new field has to be placed in both layouts.
    if (b.config.card == CardKind::Isa) {
        header = {reads, period, count, first_index, channels, second_count, unit, 0, 0};
    } else {
        header = {reads, period, first_index, count, channels, unit, 0, second_count, 0};
    }
    // The samples are held back here because USB_JOV has a tenth word between header and samples,
    // which moves them from byte 36 to byte 40. That word is the end of this block in
    // milliseconds: started at 0, 100 samples of 100 us give 10.
    Reply reply = header_and_data(header, {});
    if (b.config.card == CardKind::UsbJov) {
        const uint64_t end_us = rolling.start_time_us + rolling.next_index * static_cast<uint64_t>(period);
        append_word(reply.bytes, static_cast<int32_t>(end_us / 1000));
    }
    reply.bytes.insert(reply.bytes.end(), data.begin(), data.end());
    return reply;
}

} // namespace kalvesta::sim
