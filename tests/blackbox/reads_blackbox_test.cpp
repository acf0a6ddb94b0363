// Block and rolling reads through the shipping library's exports: the bytes that land in
// a caller's record (and none beside it), the sample stage shared across exports, the card
// kinds, the message box and the trace as the platform delivers it.
#include <gtest/gtest.h>

#include "support/blackbox.h"
#include "support/guarded_record.h"
#include "support/param_name.h"

namespace kalvesta::testing {
namespace {

// Queues replies in a fake driver, calls the library's read exports and compares the caller's
// record with an expected image. A reply is header words followed by sample bytes. Each expected
// image starts as the untouched record, and a test overlays just the bytes that should change, so
// a stray write fails the comparison. Replies are used in the order they were pushed, so the
// pushes must match the order of the calls. Samples start at byte 40 of a record, whether the
// reply's header has nine words (36 bytes) or ten (40).
constexpr uint32_t kBoard = 9;
// The ten values all differ and have mixed signs, so a swapped or shifted word shows in the
// comparison. Tests of rolling reads overwrite the words that act as sample counts.
constexpr int32_t kHeader[10] = {0x11223344, -2, 3, 0x7FFFFFFF, -5, 6, 0x01020304, 8, -9, 0x5A5A5A5A};

// No padding goes between the two parts: nine header words and 2000 data bytes make the 2036 bytes
// that the trace reports.
std::vector<uint8_t> reply_of(std::span<const int32_t> header, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> reply = word_bytes(header);
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

class ReadsBlackBox : public BlackBoxTest {};

struct BlockExport {
    const char* name;
    // The exports differ in record type and extra arguments. A lambda without captures converts to
    // this plain pointer, with those arguments fixed inside it.
    int32_t (*call)(void* record);
    SentCommand command;
    // Argument words expected as the command's payload. The last number in the command is their
    // size in bytes: 0 for no words, 4 for one.
    std::vector<int32_t> words;
    // How many leading reply words the export copies. The header words after them must not reach
    // the record.
    size_t header_words;
    size_t sample_bytes;
    std::vector<std::string> trace; // for a reply of 36 + sample_bytes bytes
};

const BlockExport kBlockExports[] = {
    {"scope_resultats_v1v2",
     [](void* r) { return _SCOPE_RESULTATS_V1V2(kBoard, static_cast<KalvestaBlockRecord*>(r)); },
     {1, 39, 0xAA, 10000, 0},
     {},
     4,
     2000,
     {"--------Kalvesta : SCOPE_RESULTATS_V1V2-------- \n", "Kalvesta : ReadResultsScope\n",
      "ReadResultsScope SendMeasBoardCmd \nStatus_Comm : 0 Status_General : 0\n l_SendResult: 1\n"
      "Received_Data_Size : 2036\n",
      "ReadResultsScope GetMeasBoardResult\n         Status_Comm : 0 l_GetResult: 1\n"}},
    {"offset_ohm",
     [](void* r) { return _OFFSET_OHM(kBoard, static_cast<KalvestaBlockRecord*>(r), -7); },
     {1, 85, 0xAA, 20000, 4},
     {-7},
     1,
     2000,
     {"--------Kalvesta : OFFSET_OHM-------- \n", "Kalvesta : ReadResultsBuffer \n",
      "ReadResultsBuffer SendMeasBoardCmd \n     Status_Comm : 0 l_SendResult: 1\nReceived_Data_Size : 2036\n",
      "ReadResultsBuffer GetMeasBoardResult \n   Status_Comm : 0 l_GetResult: 1\n"}},
    {"read_transpondeur",
     [](void* r) { return _READ_TRANSPONDEUR(kBoard, static_cast<KalvestaDataRecord*>(r), 0x01020304); },
     {1, 84, 0xAA, 60000, 4},
     {0x01020304},
     1,
     4000,
     {"Kalvesta : READ_TRANSPONDEUR \n", "Kalvesta : ReadResultsData \n",
      "ReadResultsData SendMeasBoardCmd \n     Status_Comm : 0 l_SendResult: 1\nReceived_Data_Size : 4036\n",
      "ReadResultsData GetMeasBoardResult \n   Status_Comm : 0 l_GetResult: 1\n"}},
    {"read_mesure_diesel",
     [](void* r) { return _READ_MESURE_DIESEL(kBoard, static_cast<KalvestaBlockRecord*>(r)); },
     {1, 69, 0xAA, 5000, 0},
     {},
     3,
     2000,
     {"Kalvesta : READ_MESURE_DIESEL \n", "Kalvesta : ReadMeasureDiesel\n",
      "ReadMeasureDiesel SendMeasBoardCmd \n          Status_Comm : 0 l_SendResult: 1\nReceived_Data_Size : 2036\n",
      "ReadMeasureDiesel GetMeasBoardResult\n         Status_Comm : 0 l_GetResult: 1\n"}},
};

class BlockExports : public ReadsBlackBox, public ::testing::WithParamInterface<BlockExport> {};

TEST_P(BlockExports, HeaderWordsAndSampleBlockLandInTheRecord) {
    const BlockExport& e = GetParam();
    start("ISA", true);
    const std::vector<uint8_t> data = pattern(e.sample_bytes, 3);
    push(Answer::with_reply(reply_of(std::span(kHeader, 9), data)));
    GuardedRecord record(40 + e.sample_bytes);
    RecordImage want = record.expected();
    // With header_words 1, bytes 0 to 3 change and bytes 4 to 39 must keep their fill. The samples
    // sit at byte 36 of the reply but land at byte 40 of the record, so even a nine-word header
    // leaves a gap of four bytes.
    want.put(0, word_bytes(std::span(kHeader, e.header_words))).put(40, data);

    EXPECT_EQ(e.call(record.data()), 0);

    EXPECT_TRUE(record.holds(want));
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, kBoard);
    EXPECT_EQ(decode(sends[0]), e.command);
    EXPECT_EQ(sent_payload(), word_bytes(e.words));
    EXPECT_EQ(take().pieces, e.trace);
}

INSTANTIATE_TEST_SUITE_P(Exports, BlockExports, ::testing::ValuesIn(kBlockExports), ByName());

// The third reply is a bare 36-byte header, so the samples in its record can come only from what
// the two earlier calls left behind. Changing the order of the calls changes the expected bytes.
TEST_F(ReadsBlackBox, RollingSamplesShowThroughALaterShortBlockReply) {
    const std::vector<uint8_t> block = pattern(2000, 1);
    const std::vector<uint8_t> rolling = pattern(600, 90);
    push(Answer::with_reply(reply_of(std::span(kHeader, 9), block)));
    // Word 2 is the sample count for channel 1: 300 samples of two bytes are the 600 bytes of
    // rolling data.
    push(Answer::with_reply(reply_of(std::vector<int32_t>{0, 0, 300, 0, 0, 0, 0, 0, 0}, rolling)));
    push(Answer::with_reply(reply_of(std::span(kHeader, 9), {})));
    KalvestaBlockRecord scope{};
    GuardedRecord roll(sizeof(KalvestaRollRecord));
    GuardedRecord transducer(sizeof(KalvestaBlockRecord));
    RecordImage want = transducer.expected();
    // The rolling data covers the first 600 bytes of the stage. The other 1400 of the 2000 still
    // come from the scope block, and land at 40 + 600 = 640.
    want.put(0, word_bytes(std::span(kHeader, 9))).put(40, rolling).put(640, slice(block, 600, 1400));

    EXPECT_EQ(_SCOPE_RESULTATS_V1V2(kBoard, &scope), 0);
    EXPECT_EQ(_ROLLING_RESULTATS(kBoard, 1, reinterpret_cast<KalvestaRollRecord*>(roll.data())), 0);
    EXPECT_EQ(_TRANSDUCTEUR_RESULTATS(kBoard, reinterpret_cast<KalvestaBlockRecord*>(transducer.data())), 0);

    EXPECT_TRUE(transducer.holds(want));
}

TEST_F(ReadsBlackBox, OneChannelCountAboveCapacityShowsTheMessageWithTheTraceOff) {
    start("USB");
    std::vector<int32_t> header(std::begin(kHeader), std::begin(kHeader) + 9);
    // Channel 2 takes its count from word 3, and 1001 is one more than the 1000 elements that the
    // message gives as the capacity.
    header[3] = 1001;
    const std::vector<uint8_t> reply = reply_of(header, pattern(2000));
    push(Answer::with_reply(reply));
    GuardedRecord record(sizeof(KalvestaRollRecord));
    RecordImage want = record.expected();
    // The nine header words are still copied when the count is refused with 253, but no sample is.
    want.put(0, slice(reply, 0, 36));

    EXPECT_EQ(_ROLLING_RESULTATS(kBoard, 2, reinterpret_cast<KalvestaRollRecord*>(record.data())), 253);

    EXPECT_TRUE(record.holds(want));
    EXPECT_EQ(decode(driver_calls_of(FAKE_SEND).at(0)).code, 63);
    const Captured seen = take();
    EXPECT_TRUE(seen.pieces.empty());
    EXPECT_EQ(seen.boxes, std::vector<std::string>{
                              "Kalvesta: _ROLLING_RESULTATS_V1 nelements = 1001, nbufferelts = 1000, RG_bUSBCard = 1"});
}

TEST_F(ReadsBlackBox, UsbJovOneChannelReadTakesTenHeaderWords) {
    start("USB_JOV", true);
    std::vector<int32_t> header(std::begin(kHeader), std::end(kHeader));
    // Word 2 is set to a different count so that reading the wrong word would show. The read must
    // follow word 3: 150 samples, or 300 bytes.
    header[2] = 400;
    header[3] = 150;
    const std::vector<uint8_t> data = pattern(2000, 21);
    const std::vector<uint8_t> reply = reply_of(header, data);
    // The status 44 comes back as the return value, yet the record is still filled: a nonzero
    // status with a reply does not stop the read.
    push(Answer::with_reply(reply, 44));
    GuardedRecord record(sizeof(KalvestaRollRecord));
    RecordImage want = record.expected();
    want.put(0, slice(reply, 0, 40)).put(40, slice(data, 0, 300));

    EXPECT_EQ(_READ_ROLLING_OHM(kBoard, reinterpret_cast<KalvestaRollRecord*>(record.data())), 44);

    EXPECT_TRUE(record.holds(want));
    EXPECT_EQ(decode(driver_calls_of(FAKE_SEND).at(0)), (SentCommand{1, 73, 0xAA, 5000, 0}));
    // The accented letter is the single byte E9. The literal is split straight after it because a
    // hex escape takes in every hex digit that follows, and the next letter is an e.
    EXPECT_EQ(take().pieces, (std::vector<std::string>{
                                 "--------Kalvesta : READ_ROLLING_OHM-------- \n", "Kalvesta : ReadRollVX : \n",
                                 "ReadRollVX SendMeasBoardCmd \n   Status_Comm : 44 l_SendResult: 1\n"
                                 "Received_Data_Size : 2040\n",
                                 "ReadRollVX GetMeasBoardResult \n    Status_Comm : 44 l_GetResult: 1\n nbre r\xE9"
                                 "el d'acqui: 150\n"}));
}

TEST_F(ReadsBlackBox, LongSecondChannelFillsTheSampleAreaAndNothingPastIt) {
    start("USB_JOV", true);
    std::vector<int32_t> header(std::begin(kHeader), std::end(kHeader));
    header[3] = 100; // channel 1
    header[7] = 600; // channel 2, more than its half holds
    const std::vector<uint8_t> data = pattern(2500, 31);
    const std::vector<uint8_t> reply = reply_of(header, data);
    push(Answer::with_reply(reply));
    GuardedRecord record(sizeof(KalvestaRollRecordV1V2));
    RecordImage want = record.expected();
    // The 600 samples of channel 2 are 1200 bytes, read from byte 1000 of the data and expected
    // from record byte 40 to 1239. Bytes after that must keep their fill.
    want.put(0, slice(reply, 0, 40)).put(40, slice(data, 1000, 1200));

    EXPECT_EQ(_ROLLING_RESULT_MEASURE(kBoard, reinterpret_cast<KalvestaRollRecordV1V2*>(record.data())), 0);

    EXPECT_TRUE(record.holds(want));
    EXPECT_EQ(decode(driver_calls_of(FAKE_SEND).at(0)), (SentCommand{1, 113, 0xAA, 10000, 0}));
    EXPECT_EQ(take().pieces,
              (std::vector<std::string>{"--------Kalvesta : ROLLING_RESULT_MEASURE-------- \n",
                                        "ReadRollV1V2 SendMeasBoardCmd \n    Status_Comm : 0 l_SendResult: 1\n"
                                        "Received_Data_Size : 2540\n",
                                        "ReadRollV1V2 GetMeasBoardResult \n    Status_Comm : 0 l_GetResult: 1\n"}));
}

TEST_F(ReadsBlackBox, RefusedRepliesLeaveTheRecord) {
    Answer failed_fetch = Answer::with_reply(reply_of(std::span(kHeader, 9), pattern(2000)));
    failed_fetch.get = 0;
    push(failed_fetch);
    // One byte short of the 36-byte header, so the reply is refused with 254 just like the failed
    // fetch before it.
    push(Answer::with_reply(pattern(35)));
    push(Answer::status(7));
    GuardedRecord record(sizeof(KalvestaBlockRecord));
    const RecordImage untouched = record.expected();
    // Both pointers view the same guarded bytes, so the single comparison at the end covers all
    // three calls.
    auto* block = reinterpret_cast<KalvestaBlockRecord*>(record.data());
    auto* roll = reinterpret_cast<KalvestaRollRecordV1V2*>(record.data());

    EXPECT_EQ(_SCOPE_RESULTATS(kBoard, 1, block), 254);
    EXPECT_EQ(_ROLLING_RESULTATS_V1V2(kBoard, roll), 254);
    EXPECT_EQ(_ROLLING_RESULTATS_V1V2(kBoard, roll), 7);

    EXPECT_TRUE(record.holds(untouched));
    // Three calls make two fetches, so one of them returns without asking the driver for a reply.
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), 2U);
}

} // namespace
} // namespace kalvesta::testing
