// A host in C++: start the board, capture one oscilloscope block on channel 1 and one
// rolling read of both channels, and close the board however the run ends. The records are
// the structures of kalvesta.h; their header counts say how many samples are valid, at the
// header words the card kind puts them in.
//   kalvesta_example_cpp [ISA|USB|USB_JOV]   (ISA, the virtual board's default, when none)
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
    if (count != 0) {
        std::memcpy(samples.data(), bytes, count * sizeof(int16_t));
    }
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

// A two-channel rolling read's samples, as the library fills the record: each channel in its
// half, except that a channel longer than its half takes the whole area from the start and
// the other channel is then not delivered.
std::vector<int16_t> rolling_channel(const KalvestaRollRecordV1V2& roll, bool usb_card, int channel) {
    const int32_t count1 = roll.header[usb_card ? 3 : 2]; // words 2 and 5 on an ISA card
    const int32_t count2 = roll.header[usb_card ? 7 : 5];
    constexpr int32_t half = KALVESTA_ROLL_SAMPLES / 2;
    if (count1 < 0 || count2 < 0 || int64_t{count1} + count2 > KALVESTA_ROLL_SAMPLES) {
        return {}; // counts the library refuses: nothing was delivered
    }
    const auto* area = reinterpret_cast<const uint8_t*>(roll.channel1);
    if (channel == 1) {
        return count2 <= half ? samples_of(area, static_cast<std::size_t>(count1)) : std::vector<int16_t>{};
    }
    if (count1 > half) {
        return {};
    }
    return samples_of(count2 <= half ? reinterpret_cast<const uint8_t*>(roll.channel2) : area,
                      static_cast<std::size_t>(count2));
}

void capture(const Board& board, bool usb_card) {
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
    print_range("rolling, channel 1", rolling_channel(roll, usb_card, 1));
    print_range("rolling, channel 2", rolling_channel(roll, usb_card, 2));
}

} // namespace

int main(int argc, char** argv) {
    const std::string card = argc > 1 ? argv[1] : "ISA";
    try {
        const Board board(1, card.c_str());
        // _APPLI_START takes exactly "USB" and "USB_JOV" for the USB cards.
        capture(board, card == "USB" || card == "USB_JOV");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
