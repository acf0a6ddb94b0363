// Measurement families end to end: what the virtual board answers reaches the caller's
// result arrays and records in the form each export promises.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "e2e_fixture.h"

namespace kalvesta::e2e {
namespace {

// Four bytes of 0x5A, the same pattern untouched_record writes, so a header word still equal to
// this was not written by the export. In a 16-bit sample the same pattern reads as 0x5A5A.
constexpr int32_t kUntouched = 0x5A5A5A5A;

// Channel 1: 1.5 V plus a 0.5 V sine at 50 Hz; channel 2: a steady -0.25 V. No noise.
constexpr const char* kSignals = "ch1.dc = 1.5\nch1.amplitude = 0.5\nch1.frequency = 50\nch1.noise = 0\n"
                                 "ch2.dc = -0.25\nch2.amplitude = 0\nch2.noise = 0\n";

// The count is in samples of two bytes, so the source must hold 2 * count bytes. Copying avoids
// reading 16-bit values through a byte pointer that may not be aligned for them.
std::vector<int16_t> samples_of(const uint8_t* bytes, size_t count) {
    std::vector<int16_t> samples(count);
    std::memcpy(samples.data(), bytes, 2 * count);
    return samples;
}

// Fills the record byte by byte, which is only valid for a plain, trivially copyable record type.
// Tests take a fresh one before a read so that guard checks do not see words left by an earlier
// call.
template <typename Record> Record untouched_record() {
    Record record;
    std::memset(&record, 0x5A, sizeof record);
    return record;
}

using MultimeterTest = VirtualBoardTest;

TEST_F(MultimeterTest, ReadingsCarryTheSignalStartWordsAndRelativeZero) {
    KV_EXPORT_OR_SKIP(volt_start, _VOLTMETRE_START);
    KV_EXPORT_OR_SKIP(volt_results, _VOLTMETRE_RESULTATS);
    KV_EXPORT_OR_SKIP(amp_results, _AMPEREMETRE_RESULTATS);
    KV_EXPORT_OR_SKIP(zero, _ZERO_RELATIF);
    KV_EXPORT_OR_SKIP(ohm_results, _OHMMETRE_RESULTATS);
    configure("ch1.dc = 1.5\nch1.amplitude = 0\nch1.noise = 0\nch2.dc = 0.5\nch2.amplitude = 0\n"
              "resistance = 470\n");
    ASSERT_NO_FATAL_FAILURE(start());

    ASSERT_EQ(volt_start(kBoard, 1, 4, 11, 12, 13, 14), KALVESTA_OK);
    // Ten words for an export that writes nine: the last one is the guard that catches a write
    // past the end.
    std::array<int32_t, 10> words;
    words.fill(kUntouched);
    ASSERT_EQ(volt_results(kBoard, 1, words.data()), KALVESTA_OK);
    EXPECT_EQ(words[0], 1500000) << "microvolts";
    EXPECT_EQ(words[4], 1) << "readings since the start";
    EXPECT_EQ(words[5], 1) << "channel";
    EXPECT_EQ((std::array{words[6], words[7], words[8]}), (std::array{4, 11, 12})) << "start words echoed";
    EXPECT_EQ(words[9], kUntouched) << "nine words, no more";

    // The same array is reused, so only the words checked here say anything about this call. 0.5 V
    // across 1 kOhm is 0.5 mA, or 500000 nA.
    ASSERT_EQ(amp_results(kBoard, 2, words.data()), KALVESTA_OK);
    EXPECT_EQ(words[0], 500000) << "nanoamperes through 1 kOhm";
    EXPECT_EQ(words[5], 2);

    // The zero takes the present 1.5 V as reference. The next reading is 1500000 - 1500000 = 0 in
    // word 0, while word 3 carries the reference itself.
    ASSERT_EQ(zero(kBoard, 1), KALVESTA_OK);
    ASSERT_EQ(volt_results(kBoard, 1, words.data()), KALVESTA_OK);
    EXPECT_EQ(words[0], 0) << "after the relative zero";
    EXPECT_EQ(words[3], 1500000);

    // The voltmeter and ammeter calls have written beyond word 5, so the guard pattern has to be
    // restored before the six-word answer can be checked.
    words.fill(kUntouched);
    ASSERT_EQ(ohm_results(kBoard, words.data()), KALVESTA_OK);
    EXPECT_EQ(words[0], 470000) << "milliohms";
    EXPECT_EQ(words[6], kUntouched) << "six words, no more";
}

// Card kinds: the scope header-word count and where the rolling counts stand.
struct Card {
    // Used three ways: as the configured card, as the kind the board is started as, and as the
    // suffix of the test's name.
    const char* kind;
    // Positions within the rolling record's header, not in the scope record's. The second count is
    // looked at only in the two-channel test.
    int count1_word;
    int count2_word;
    int first_index_word;
    // Whether a rolling read writes header[9], which only USB_JOV does.
    bool tenth_word;
    // True for USB_JOV as well as USB; it selects the longer scope headers and the fifth cable
    // word.
    bool usb;
};

constexpr Card kCards[] = {
    {"ISA", 2, 5, 3, false, false},
    {"USB", 3, 7, 2, false, true},
    {"USB_JOV", 3, 7, 2, true, true},
};

// GoogleTest finds this by argument lookup and prints the card kind in failure messages instead of
// the struct's raw bytes.
void PrintTo(const Card& card, std::ostream* out) { *out << card.kind; }

class CardTest : public VirtualBoardTest, public ::testing::WithParamInterface<Card> {
  protected:
    // The order matters: the base fixture is set up first, then the configuration is written, then
    // the board starts with it. A fatal failure here keeps the test body from running.
    void SetUp() override {
        VirtualBoardTest::SetUp();
        configure(std::string(kSignals) + "card = " + GetParam().kind + "\n");
        ASSERT_NO_FATAL_FAILURE(start(GetParam().kind));
    }
};

TEST_P(CardTest, ScopeCaptureReachesTheRecordWithItsHeaderWords) {
    KV_EXPORT_OR_SKIP(init, _SCOPE_INIT_ACQUIS);
    KV_EXPORT_OR_SKIP(init_both, _SCOPE_INIT_ACQUIS_V1V2);
    KV_EXPORT_OR_SKIP(run, _SCOPE_RUN);
    KV_EXPORT_OR_SKIP(results, _SCOPE_RESULTATS);
    KV_EXPORT_OR_SKIP(results_both, _SCOPE_RESULTATS_V1V2);
    const Card& card = GetParam();

    ASSERT_EQ(init(kBoard, 1, 100, 0, 0, 0, 0), KALVESTA_OK);
    ASSERT_EQ(run(kBoard, 0), KALVESTA_OK);
    auto record = untouched_record<KalvestaBlockRecord>();
    ASSERT_EQ(results(kBoard, 1, &record), KALVESTA_OK);
    EXPECT_EQ(record.header[0], 1000) << "samples";
    EXPECT_EQ(record.header[1], 100) << "sample period from the set-up";
    EXPECT_EQ(record.header[2], card.usb ? 1 : kUntouched) << "3 header words on USB, 2 otherwise";
    const std::vector<int16_t> samples = samples_of(record.samples, 1000);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    // Samples are in millivolts: 1.5 V plus and minus 0.5 V spans 1000 to 2000. The tolerance of 1
    // leaves room for rounding.
    EXPECT_NEAR(*low, 1000, 1);
    EXPECT_NEAR(*high, 2000, 1);
    // The step of 37 shares no factor with the 200-sample period, so the 22 positions compared
    // fall on different phases of the sine instead of repeating a few.
    for (size_t i = 0; i + 200 < samples.size(); i += 37) {
        EXPECT_NEAR(samples[i], samples[i + 200], 1) << "50 Hz at 100 us: 200 samples a period, at " << i;
    }

    ASSERT_EQ(init_both(kBoard, 100, 0, 0, 0, 0, 0, 0, 0), KALVESTA_OK);
    // Reset, because the single-channel capture has already written header words that the guard
    // check below must find untouched on ISA.
    record = untouched_record<KalvestaBlockRecord>();
    ASSERT_EQ(results_both(kBoard, &record), KALVESTA_OK);
    EXPECT_EQ(record.header[0], 500) << "samples per channel";
    EXPECT_EQ(record.header[2], 3) << "both channels";
    EXPECT_EQ(record.header[4], card.usb ? 1 : kUntouched) << "6 header words on USB, 4 otherwise";
    // Channel 1's 500 samples take bytes 0 to 999, so channel 2 starts at byte 1000. Its steady
    // -0.25 V has no noise, hence exactly -250 in each sample.
    const std::vector<int16_t> second = samples_of(record.samples + 1000, 500);
    EXPECT_EQ(std::count(second.begin(), second.end(), int16_t{-250}), 500) << "channel 2 from data byte 1000";
}

TEST_P(CardTest, RollingReadsCarryTheCountsWhereTheCardPutsThemAndAFreshChunkEachTime) {
    KV_EXPORT_OR_SKIP(start_rolling, _START_ROLLING);
    KV_EXPORT_OR_SKIP(rolling_results, _ROLLING_RESULTATS);
    const Card& card = GetParam();

    // Channel 1, a sample every 100 us and 150 samples a read. That is less than one 200-sample
    // period, so two successive reads cannot look alike by accident.
    ASSERT_EQ(start_rolling(kBoard, 1, 100, 150, 0), KALVESTA_OK);
    auto first = untouched_record<KalvestaRollRecord>();
    auto second = untouched_record<KalvestaRollRecord>();
    ASSERT_EQ(rolling_results(kBoard, 1, &first), KALVESTA_OK);
    ASSERT_EQ(rolling_results(kBoard, 1, &second), KALVESTA_OK);

    EXPECT_EQ(first.header[card.count1_word], 150);
    EXPECT_EQ(second.header[card.count1_word], 150);
    EXPECT_EQ(first.header[card.first_index_word], 0);
    EXPECT_EQ(second.header[card.first_index_word], 150) << "the second read continues the first";
    // Compares two booleans: the word must be written on USB_JOV and must stay untouched on the
    // other kinds.
    EXPECT_EQ(first.header[9] != kUntouched, card.tenth_word) << "10 header words on USB_JOV only";
    EXPECT_EQ(first.samples[150], int16_t{0x5A5A}) << "exactly the count's samples";
    // One period is 200 samples: sample 150 + i of the acquisition repeats sample i - 50.
    EXPECT_NE(second.samples[0], first.samples[0]);
    // The first 50 samples of the second read have no counterpart one period earlier in the first
    // read, so the comparison starts at 50, where acquisition sample 200 meets sample 0.
    for (int i = 50; i < 150; ++i) {
        ASSERT_NEAR(second.samples[i], first.samples[i - 50], 1) << i;
    }
}

TEST_P(CardTest, TwoChannelRollingReadFillsBothHalves) {
    KV_EXPORT_OR_SKIP(start_rolling, _START_ROLLING_V1V2);
    KV_EXPORT_OR_SKIP(rolling_results, _ROLLING_RESULTATS_V1V2);
    const Card& card = GetParam();

    ASSERT_EQ(start_rolling(kBoard, 100, 300, 0, 0, 0), KALVESTA_OK);
    auto record = untouched_record<KalvestaRollRecordV1V2>();
    ASSERT_EQ(rolling_results(kBoard, &record), KALVESTA_OK);
    EXPECT_EQ(record.header[card.count1_word], 300);
    EXPECT_EQ(record.header[card.count2_word], 300);
    EXPECT_EQ(std::count(record.channel2, record.channel2 + 300, int16_t{-250}), 300);
    // The first sample after the 300 delivered; still holding the fill pattern, it shows that the
    // read stopped at the count.
    EXPECT_EQ(record.channel2[300], int16_t{0x5A5A});
    // 300 samples cover one and a half periods, so both extremes of the sine occur; the limits are
    // 1000 and 2000 mV widened by one for rounding.
    const auto [low, high] = std::minmax_element(record.channel1, record.channel1 + 300);
    EXPECT_GE(*low, 999);
    EXPECT_LE(*high, 2001);
}

TEST_P(CardTest, CableRecognitionAnswersTheWordsOfTheCardKind) {
    KV_EXPORT_OR_SKIP(reco, _RECO_CABLES);
    std::array<int32_t, 5> words;
    words.fill(kUntouched);
    ASSERT_EQ(reco(kBoard, words.data()), KALVESTA_OK);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 2);
    // The fifth word is written, as 0, on the USB kinds only; on ISA the guard must survive.
    EXPECT_EQ(words[4], GetParam().usb ? 0 : kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Cards, CardTest, ::testing::ValuesIn(kCards),
                         [](const ::testing::TestParamInfo<Card>& param_info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, which holds for the three kinds.
                             return std::string(param_info.param.kind);
                         });

using BoardFamiliesTest = VirtualBoardTest;

TEST_F(BoardFamiliesTest, CalibrationRemembersAStoredCalibration) {
    KV_EXPORT_OR_SKIP(calibrate, _CALIBRAGE);
    KV_EXPORT_OR_SKIP(store, _MEMO_CALIBRAGE);
    ASSERT_NO_FATAL_FAILURE(start());
    std::array<int32_t, 9> words{};
    ASSERT_EQ(calibrate(kBoard, 2, words.data(), 5, 6), KALVESTA_OK);
    // Words 1 to 3 echo the arguments 2, 5 and 6; word 6 is the stored flag, still 0 before
    // _MEMO_CALIBRAGE is called.
    EXPECT_EQ((std::array{words[1], words[2], words[3], words[6]}), (std::array{2, 5, 6, 0}));
    ASSERT_EQ(store(kBoard), KALVESTA_OK);
    ASSERT_EQ(calibrate(kBoard, 2, words.data(), 5, 6), KALVESTA_OK);
    EXPECT_EQ(words[6], 1) << "stored";
}

TEST_F(BoardFamiliesTest, PortWriteIsReadBack) {
    KV_EXPORT_OR_SKIP(write_port, _WRITE_PORT_MIC);
    KV_EXPORT_OR_SKIP(read_port, _READ_PORT_MIC);
    KV_EXPORT_OR_SKIP(mux, _CDE_MUX);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(mux(kBoard, 1, 2, 3, 4, 5), KALVESTA_OK);
    int32_t word = 0;
    ASSERT_EQ(write_port(kBoard, &word, 3, 77), KALVESTA_OK);
    EXPECT_EQ(word, 77);
    // Cleared so that the 77 below has to come from the read and not from the echo of the write.
    word = 0;
    ASSERT_EQ(read_port(kBoard, &word, 3), KALVESTA_OK);
    EXPECT_EQ(word, 77);
    EXPECT_EQ(read_port(kBoard, &word, 16), 4) << "the board's status for a port out of range";
}

TEST_F(BoardFamiliesTest, TransponderReadFillsTheFourThousandByteBlock) {
    KV_EXPORT_OR_SKIP(read, _READ_TRANSPONDEUR);
    ASSERT_NO_FATAL_FAILURE(start());
    auto record = untouched_record<KalvestaDataRecord>();
    ASSERT_EQ(read(kBoard, &record, 7), KALVESTA_OK);
    EXPECT_EQ(record.header[0], 4000);
    EXPECT_EQ(record.header[1], kUntouched) << "one header word";
    // Each byte is its index plus the argument 7, cut to eight bits: at 333 that is 340, which
    // leaves 84.
    for (size_t i = 0; i < sizeof record.samples; i += 333) {
        EXPECT_EQ(record.samples[i], static_cast<uint8_t>(i + 7)) << i;
    }
    // Steps of 333 end at 3996, so the block's last byte needs its own check: 4006 cut to eight
    // bits is 166.
    EXPECT_EQ(record.samples[3999], static_cast<uint8_t>(3999 + 7));
}

} // namespace
} // namespace kalvesta::e2e
