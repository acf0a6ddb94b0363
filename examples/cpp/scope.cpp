// A host in C++: start the board, capture one oscilloscope block on channel 1 and one
// rolling read of both channels, and close the board however the run ends. The records are
// the structures of kalvesta.h; their header counts say how many samples are valid.
#include <kalvesta.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void check(const char* call, int32_t result) {
    if (result != KALVESTA_OK) {
        throw std::runtime_error(std::string(call) + " returned " + std::to_string(result));
    }
}

// Starts the board for its lifetime; closes it and releases the drivers at the end.
class Board {
  public:
    explicit Board(uint32_t handle, const char* card_kind = "ISA") : handle_(handle) {
        uint32_t drivers = 0;
        check("_WAITBOARDINIT", _WAITBOARDINIT(0, 0, &drivers));
        check("_APPLI_START", _APPLI_START(handle_, card_kind));
    }
    ~Board() {
        _CLOSEBOARD();
        _CLEANUPMEAS();
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    [[nodiscard]] uint32_t handle() const { return handle_; }

  private:
    uint32_t handle_;
};

// The samples of a record's sample area: little-endian 16-bit values.
std::vector<int16_t> samples_of(const uint8_t* bytes, std::size_t count) {
    std::vector<int16_t> samples(count);
    std::memcpy(samples.data(), bytes, count * sizeof(int16_t));
    return samples;
}

void print_range(const char* what, const std::vector<int16_t>& samples) {
    if (samples.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    std::printf("%s: %zu samples from %d to %d\n", what, samples.size(), *low, *high);
}

void capture(const Board& board) {
    // Set-up word 0 is the sample period in microseconds; the others keep their defaults.
    check("_SCOPE_INIT_ACQUIS", _SCOPE_INIT_ACQUIS(board.handle(), KALVESTA_CHANNEL_1, 100, 0, 0, 0, 0));
    check("_SCOPE_RUN", _SCOPE_RUN(board.handle(), 0));
    KalvestaBlockRecord block{};
    check("_SCOPE_RESULTATS", _SCOPE_RESULTATS(board.handle(), KALVESTA_CHANNEL_1, &block));
    const auto count = static_cast<std::size_t>(std::clamp(block.header[0], 0, KALVESTA_BLOCK_SAMPLE_BYTES / 2));
    print_range("scope, channel 1", samples_of(block.samples, count));
    check("_SCOPE_STOP", _SCOPE_STOP(board.handle(), 0));

    check("_START_ROLLING_V1V2", _START_ROLLING_V1V2(board.handle(), 100, 0, 0, 0, 0));
    KalvestaRollRecordV1V2 roll{};
    const int32_t result = _ROLLING_RESULTATS_V1V2(board.handle(), &roll);
    if (result != KALVESTA_OK && result != 44) { // 44: the board's "samples ready"
        check("_ROLLING_RESULTATS_V1V2", result);
    }
    // On an ISA card header words 2 and 5 count the samples of channels 1 and 2 (words 3
    // and 7 on a USB card); each channel's part holds 500 of them.
    const auto valid = [](int32_t word) {
        return static_cast<std::size_t>(std::clamp(word, 0, KALVESTA_ROLL_SAMPLES / 2));
    };
    print_range("rolling, channel 1", {roll.channel1, roll.channel1 + valid(roll.header[2])});
    print_range("rolling, channel 2", {roll.channel2, roll.channel2 + valid(roll.header[5])});
}

} // namespace

int main() {
    try {
        const Board board(1);
        capture(board);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
