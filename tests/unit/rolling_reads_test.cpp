// The two rolling reads: the header the card kind decides, the element counts and their
// limits, the samples copied from the stage into the caller's record (and nothing beside
// it), status 44, the message box, the pauses and the trace.
#include <climits>
#include <thread>

#include <gtest/gtest.h>

#include "frame/result.h"
#include "kalvesta.h"
#include "support/core_fixture.h"
#include "support/guarded_record.h"
#include "support/param_name.h"
#include "support/transport_calls.h"

namespace kalvesta::testing {
namespace {

constexpr uint32_t kBoard = 0x77;
// 40 bytes of header and 2000 bytes of samples, which makes room for 1000 samples of two bytes:
// the limit the counts are checked against.
constexpr size_t kRecordBytes = 2040;
const char* const kVXPause = "ReadRollVX GetMeasBoardResult\n         Tempo 10ms";
const char* const kV1V2Pause = "ReadRollV1V2 GetMeasBoardResult\n         Tempo 10ms";

// The two flags are copied into g_context by use(); header_bytes is how much of a reply is header.
// In the record the samples start at byte 40 for each kind, so a 36-byte header leaves bytes 36 to
// 39 untouched.
struct Card {
    const char* name;
    uint8_t usb;
    uint8_t jov;
    size_t header_bytes;
};

const Card kIsa{"isa", 0, 0, 36};
const Card kUsb{"usb", 1, 0, 36};
const Card kUsbJov{"usb_jov", 1, 1, 40};

// Ten header words that are no count at all unless a test makes them one: read from the
// wrong place, they fail the range check.
std::vector<int32_t> header_words() { return {5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009}; }

// A rolling reply as the given card sends it: its header words, then the data part.
std::vector<uint8_t> roll_reply(const Card& card, const std::vector<int32_t>& header,
                                const std::vector<uint8_t>& data) {
    // header must hold at least header_bytes / 4 words, ten for usb_jov, because the span is not
    // checked against the vector. A card with a 36-byte header sends the first nine.
    std::vector<uint8_t> reply = word_bytes(std::span(header.data(), card.header_bytes / 4));
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

// Each pause as its length and the number of driver calls made before it.
using PauseList = std::vector<std::pair<uint32_t, uint32_t>>;

// The 10 ms pause after calls driver calls, or none.
PauseList ten_ms_after(uint32_t calls, bool paused) { return paused ? PauseList{{10, calls}} : PauseList{}; }

class RollingReadTest : public CoreTest {
protected:
    // Sets shared state that the reads consult. Tests that never call it build ISA replies and so
    // rely on the context CoreTest sets up.
    static void use(const Card& card) {
        g_context.usb_card = card.usb;
        g_context.usb_jov_card = card.jov;
    }
    // Gives the stage known contents before a read, so that a read which should stage nothing can
    // be caught by comparing before and after.
    static void fill_stage() {
        const std::vector<uint8_t> earlier = pattern(kStageBytes, 77);
        std::copy(earlier.begin(), earlier.end(), g_context.sample_stage);
    }
    static std::vector<uint8_t> stage() { return {g_context.sample_stage, g_context.sample_stage + kStageBytes}; }
    static PauseList pauses() {
        PauseList all;
        for (const Pause& p : rec().pauses) {
            all.emplace_back(p.ms, p.driver_calls_before);
        }
        return all;
    }
};

// ---- ReadRollVX -----------------------------------------------------------------------

// A card kind, and the path its read is entered by.
class RollCardTest : public RollingReadTest, public ::testing::WithParamInterface<std::tuple<Card, Entry>> {
  protected:
    // One pause comes before the send, with no driver calls made yet, and one before the fetch,
    // with one made. The 25 ms is written out here, so it has to match the delay of the entries in
    // kEntries that have one.
    static PauseList configured_pauses(const Entry& entry) {
        return entry.delay_ms != 0 ? PauseList{{25, 0}, {25, 1}} : PauseList{};
    }
    static std::vector<std::string> traced(const Entry& entry, std::vector<std::string> pieces) {
        return entry.traced ? pieces : std::vector<std::string>{};
    }
};

std::string card_and_entry(const ::testing::TestParamInfo<std::tuple<Card, Entry>>& row) {
    return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
}

const auto kCardsEntered = ::testing::Combine(::testing::Values(kIsa, kUsb, kUsbJov), ::testing::ValuesIn(kEntries));

using RollVXCard = RollCardTest;

// Both candidate count words are filled with valid but different counts. A read that looked at the
// wrong one would not fail the range check; it would copy 300 bytes instead of 200, or the
// reverse, and the record image would show it.
TEST_P(RollVXCard, CountAndHeaderSizeFollowTheCardKind) {
    const auto& [card, entry] = GetParam();
    use(card);
    enter(entry);
    std::vector<int32_t> header = header_words();
    header[2] = 100; // the count on an ISA card
    header[3] = 150; // the count on a USB card
    const size_t count = card.usb != 0 ? 150 : 100;
    const std::vector<uint8_t> data = pattern(2000, 3);
    const std::vector<uint8_t> reply = roll_reply(card, header, data);
    push(Answer::with_reply(reply));
    GuardedRecord record(kRecordBytes);
    RecordImage want = record.expected();
    want.put(0, slice(reply, 0, card.header_bytes)).put(40, slice(data, 0, 2 * count));

    EXPECT_EQ(call_roll_vx(kBoard, record.data(), 0x13E), 0);

    EXPECT_TRUE(record.holds(want));
    EXPECT_EQ(slice(stage(), 0, 2000), data);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, kBoard);
    // The call passed 0x13E and the command carries 62, which is 0x3E: only the low byte goes out.
    // The 5000 is not an argument of this read, unlike ReadRollV1V2, whose last argument lands in
    // the same place.
    EXPECT_EQ(decode(sends[0]), (SentCommand{1, 62, 0xAA, 5000, 0}));
    EXPECT_EQ(sends[0].pointer_null, 1);
    ASSERT_EQ(driver_calls_of(FAKE_FETCH).size(), 1U);
    EXPECT_EQ(driver_calls_of(FAKE_FETCH)[0].fetch_size, reply.size());
    EXPECT_EQ(pauses(), configured_pauses(entry));
    const std::string size = std::to_string(reply.size());
    EXPECT_EQ(rec().pieces,
              traced(entry, {"Kalvesta : ReadRollVX : \n",
                             "ReadRollVX SendMeasBoardCmd \n   Status_Comm : 0 l_SendResult: 1\nReceived_Data_Size : " +
                                 size + "\n",
                             "ReadRollVX GetMeasBoardResult \n    Status_Comm : 0 l_GetResult: 1\n nbre r\xE9"
                             "el d'acqui: " + std::to_string(count) + "\n"}));
}

INSTANTIATE_TEST_SUITE_P(Cards, RollVXCard, kCardsEntered, card_and_entry);

// Status 44 is returned as it stands and the data is still delivered. The second answer differs
// only in its general status, and that outweighs the 44: the result is 254.
TEST_F(RollingReadTest, VXAcceptsStatus44AndStillFailsOnGeneralStatus) {
    std::vector<int32_t> header = header_words();
    header[2] = 10;
    const std::vector<uint8_t> data = pattern(20, 9);
    push(Answer::with_reply(roll_reply(kIsa, header, data), 44));
    Answer general = Answer::with_reply(roll_reply(kIsa, header, data), 44);
    general.general = 1;
    push(general);
    GuardedRecord record(kRecordBytes);
    RecordImage want = record.expected();
    want.put(0, word_bytes(std::span(header.data(), 9))).put(40, data);

    EXPECT_EQ(call_roll_vx(kBoard, record.data(), 62), 44);
    EXPECT_TRUE(record.holds(want));
    EXPECT_EQ(call_roll_vx(kBoard, record.data(), 62), 254);
    EXPECT_TRUE(record.holds(want));
    EXPECT_TRUE(rec().pauses.empty());
}

struct VXCountCase {
    const char* name;
    Card card;
    int32_t count;
    int32_t result;
    const char* message; // nullptr: no message box
};

// Counts from 0 to 1000 are accepted, and the ones outside give 253 and a message with the count
// as a signed number. The flag in the message is 1 for both USB kinds. 1001 is the first count
// whose samples, 2002 bytes, would not fit in the record's 2000.
const VXCountCase kVXCounts[] = {
    {"zero_copies_the_header_only", kIsa, 0, 0, nullptr},
    {"full_record", kIsa, 1000, 0, nullptr},
    {"one_above_capacity", kIsa, 1001, 253,
     "_ROLLING_RESULTATS_V1 nelements = 1001, nbufferelts = 1000, RG_bUSBCard = 0"},
    {"negative", kIsa, -1, 253, "_ROLLING_RESULTATS_V1 nelements = -1, nbufferelts = 1000, RG_bUSBCard = 0"},
    {"lowest", kIsa, INT_MIN, 253,
     "_ROLLING_RESULTATS_V1 nelements = -2147483648, nbufferelts = 1000, RG_bUSBCard = 0"},
    {"usb_card_flag", kUsb, 1001, 253, "_ROLLING_RESULTATS_V1 nelements = 1001, nbufferelts = 1000, RG_bUSBCard = 1"},
    {"usb_jov_card_flag", kUsbJov, 5000, 253,
     "_ROLLING_RESULTATS_V1 nelements = 5000, nbufferelts = 1000, RG_bUSBCard = 1"},
};

class RollVXCount : public RollingReadTest, public ::testing::WithParamInterface<VXCountCase> {};

// A refusal still leaves the header in the record: the image gets it in either case and the
// samples only when the count is accepted. A count of 0 is a success here without a pause, where
// ReadRollV1V2 pauses after copying nothing.
TEST_P(RollVXCount, CopiesTwiceTheCountOrRefusesWithAMessage) {
    const VXCountCase& c = GetParam();
    use(c.card); // the trace stays off: the message box does not depend on it
    fill_stage();
    const std::vector<uint8_t> stage_before = stage();
    std::vector<int32_t> header = header_words();
    header[c.card.usb != 0 ? 3 : 2] = c.count;
    const std::vector<uint8_t> data = pattern(2000, 11);
    const std::vector<uint8_t> reply = roll_reply(c.card, header, data);
    push(Answer::with_reply(reply));
    GuardedRecord record(kRecordBytes);
    RecordImage want = record.expected();
    want.put(0, slice(reply, 0, c.card.header_bytes));
    if (c.result == 0) {
        want.put(40, slice(data, 0, 2 * static_cast<size_t>(c.count)));
    }

    EXPECT_EQ(call_roll_vx(kBoard, record.data(), 62), c.result);

    EXPECT_TRUE(record.holds(want));
    EXPECT_TRUE(rec().pauses.empty());
    EXPECT_TRUE(rec().pieces.empty());
    if (c.message == nullptr) {
        EXPECT_TRUE(rec().boxes.empty());
    } else {
        ASSERT_EQ(rec().boxes.size(), 1U);
        EXPECT_EQ(rec().boxes[0].title, "Kalvesta");
        EXPECT_EQ(rec().boxes[0].text, c.message);
        EXPECT_EQ(stage(), stage_before) << "a refused count stages nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RollVXCount, ::testing::ValuesIn(kVXCounts), ByName());

// While the count's message box is up, the box's message loop runs the host's window
// procedures on the read's own thread: their calls are the host's and run (the claim knows
// the box's thread), while a driver calling back from inside one of them, or another thread,
// is refused. Once the box is gone the read ends with 253 and the library is free again.
void FAKE_CALL close_board_from_the_driver(void* result) { *static_cast<int32_t*>(result) = _CLOSEBOARD(); }

// The read's count is refused, and while its box is shown during_box makes two calls: one on the
// same thread, which itself has the driver call back in the middle of its send, and one on a
// second thread. Only the first gets through; the other two return 254.
TEST_F(RollingReadTest, TheBoxThreadsCallsRunAndNoOtherThreads) {
    use(kIsa);
    std::vector<int32_t> header = header_words();
    header[2] = 1001;
    push(Answer::with_reply(roll_reply(kIsa, header, pattern(2000, 1))));
    Answer guest = Answer::with_reply(le_words({11, 12, 13}));
    guest.nested = FAKE_NESTED_IN_SEND;
    push(guest);
    // The results start at -1, a value no check expects, so a call that never ran cannot pass for
    // a refusal or a success.
    int32_t from_driver = -1;
    fake_set_nested_hook(close_board_from_the_driver, &from_driver);
    int32_t own = -1;
    int32_t other = -1;
    int32_t own_words[KALVESTA_VOLTMETRE_RESULTATS_WORDS] = {};
    int32_t other_words[KALVESTA_VOLTMETRE_RESULTATS_WORDS] = {};
    rec().during_box = [&] {
        own = _VOLTMETRE_RESULTATS(kBoard, 1, own_words);
        // Joined inside the callback, so the other thread is refused while the box is still up and
        // has finished before the variables it refers to are read.
        std::thread([&] { other = _VOLTMETRE_RESULTATS(kBoard, 2, other_words); }).join();
    };
    KalvestaRollRecord record{};

    EXPECT_EQ(_ROLLING_RESULTATS(kBoard, 1, &record), 253);

    fake_set_nested_hook(nullptr, nullptr);
    EXPECT_EQ(rec().boxes.size(), 1U);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(own_words[2], 13);
    EXPECT_EQ(from_driver, 254) << "a driver calling back from inside the guest's exchange";
    EXPECT_EQ(other, 254);
    EXPECT_EQ(other_words[0], 0);
    EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 2U) << "the read's send and the guest's";
    rec().during_box = nullptr;
    push(Answer::with_reply(le_words({21})));
    EXPECT_EQ(_VOLTMETRE_RESULTATS(kBoard, 2, other_words), 0) << "the claim was given back";
    EXPECT_EQ(other_words[0], 21);
}

// The reply carries 4500 data bytes and the stage holds 4000. The last 500 are dropped without an
// error, and the 1000 samples, bytes 0 to 1999, are not affected.
TEST_F(RollingReadTest, VXDataPartBeyondTheStageIsDropped) {
    std::vector<int32_t> header = header_words();
    header[2] = 1000;
    const std::vector<uint8_t> data = pattern(4500, 5);
    push(Answer::with_reply(roll_reply(kIsa, header, data)));
    GuardedRecord record(kRecordBytes);
    RecordImage want = record.expected();
    want.put(0, word_bytes(std::span(header.data(), 9))).put(40, slice(data, 0, 2000));
    EXPECT_EQ(call_roll_vx(kBoard, record.data(), 62), 0);
    EXPECT_TRUE(record.holds(want));
    EXPECT_EQ(stage(), slice(data, 0, 4000));
}

// ---- ReadRollV1V2 ---------------------------------------------------------------------

struct Copy {
    // Byte offset in the data part of the reply, which the stage holds unchanged: channel 1 starts
    // at 0 and channel 2 at 1000.
    size_t from_stage;
    // 40 is the first half of the sample area and 1040 the second, each 1000 bytes or 500 samples
    // long.
    size_t to_record;
    size_t bytes;
};

struct V1V2CountCase {
    const char* name;
    int32_t c1;
    int32_t c2;
    int32_t result;
    std::vector<Copy> copies;
    bool pauses;
};

// A channel of up to 500 samples goes into its own half. One with more, such as 600, takes the
// area from byte 40 on and the other channel is not copied, even though 600 + 100 is within the
// total of 1000. The limit applies to the sum, so 500 + 501 is refused. Checking the sum alone
// would not do: 1001 and -1 add up to a valid 1000, and INT_MAX twice would wrap to -2 in 32 bits,
// so a negative count has to be refused by itself and the addition must not overflow.
const V1V2CountCase kV1V2Counts[] = {
    {"both_channels", 300, 200, 0, {{0, 40, 600}, {1000, 1040, 400}}, false},
    {"both_halves_full", 500, 500, 0, {{0, 40, 1000}, {1000, 1040, 1000}}, false},
    {"long_channel_1_skips_channel_2", 600, 100, 0, {{0, 40, 1200}}, false},
    {"channel_1_fills_the_record", 1000, 0, 0, {{0, 40, 2000}}, false},
    {"channel_2_only", 0, 300, 0, {{1000, 1040, 600}}, false},
    // A channel 2 too long for its half takes the whole sample area, as a long channel 1 does.
    {"long_channel_2_skips_channel_1", 100, 600, 0, {{1000, 40, 1200}}, false},
    {"channel_2_fills_the_record", 0, 1000, 0, {{1000, 40, 2000}}, false},
    {"no_samples_pauses", 0, 0, 0, {}, true},
    {"sum_above_capacity", 700, 400, 253, {}, false},
    {"sum_one_above_capacity", 500, 501, 253, {}, false},
    {"negative_channel_1", -1, 0, 253, {}, false},
    {"negative_channel_2", 0, -1, 253, {}, false},
    {"sum_would_overflow", INT_MAX, INT_MAX, 253, {}, false},
    {"negative_sum_in_range", 1001, -1, 253, {}, false},
};

class RollV1V2Count : public RollingReadTest, public ::testing::WithParamInterface<V1V2CountCase> {};

// Unlike ReadRollVX, a refused count here gives no message box, only 253. The header is in the
// record in both outcomes, and the stage changes only when the counts are accepted.
TEST_P(RollV1V2Count, ChannelsLandInTheirHalves) {
    const V1V2CountCase& c = GetParam();
    trace(true);
    fill_stage();
    const std::vector<uint8_t> stage_before = stage();
    std::vector<int32_t> header = header_words();
    header[2] = c.c1;
    header[5] = c.c2;
    // 3000 bytes is just enough for the largest channel 2: it starts at byte 1000 and 1000 samples
    // take 2000 more.
    const std::vector<uint8_t> data = pattern(3000, 13);
    const std::vector<uint8_t> reply = roll_reply(kIsa, header, data);
    push(Answer::with_reply(reply));
    GuardedRecord record(kRecordBytes);
    RecordImage want = record.expected();
    want.put(0, slice(reply, 0, 36));
    for (const Copy& copy : c.copies) {
        want.put(copy.to_record, slice(data, copy.from_stage, copy.bytes));
    }

    EXPECT_EQ(call_roll_v1v2(kBoard, record.data(), 65, 5000), c.result);

    EXPECT_TRUE(record.holds(want));
    EXPECT_TRUE(rec().boxes.empty());
    if (c.result == 253) {
        EXPECT_EQ(stage(), stage_before);
    } else {
        EXPECT_EQ(slice(stage(), 0, 3000), data);
    }
    // No banner; a send and a fetch line, then the pause line when nothing was copied.
    ASSERT_EQ(rec().pieces.size(), c.pauses ? 3U : 2U);
    EXPECT_EQ(rec().pieces.back() == kV1V2Pause, c.pauses);
    EXPECT_EQ(pauses(), ten_ms_after(2, c.pauses));
}

INSTANTIATE_TEST_SUITE_P(Cases, RollV1V2Count, ::testing::ValuesIn(kV1V2Counts), ByName());

using RollV1V2Card = RollCardTest;

// All four candidate words hold valid counts that differ, so picking the word of another card kind
// changes the number of bytes copied. The answer also carries status 44, which must come back as
// the result with both channels delivered.
TEST_P(RollV1V2Card, CountWordsAndHeaderSizeFollowTheCardKind) {
    const auto& [card, entry] = GetParam();
    use(card);
    enter(entry);
    std::vector<int32_t> header = header_words();
    header[2] = 100; // ISA: channel 1
    header[3] = 150; // USB: channel 1
    header[5] = 50;  // ISA: channel 2
    header[7] = 70;  // USB: channel 2
    const size_t c1 = card.usb != 0 ? 150 : 100;
    const size_t c2 = card.usb != 0 ? 70 : 50;
    const std::vector<uint8_t> data = pattern(3000, 17);
    const std::vector<uint8_t> reply = roll_reply(card, header, data);
    push(Answer::with_reply(reply, 44));
    GuardedRecord record(kRecordBytes);
    RecordImage want = record.expected();
    want.put(0, slice(reply, 0, card.header_bytes))
        .put(40, slice(data, 0, 2 * c1))
        .put(1040, slice(data, 1000, 2 * c2));

    EXPECT_EQ(call_roll_v1v2(kBoard, record.data(), 0x171, 10000), 44);

    EXPECT_TRUE(record.holds(want));
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, kBoard);
    EXPECT_EQ(decode(sends[0]), (SentCommand{1, 113, 0xAA, 10000, 0}));
    EXPECT_EQ(sends[0].pointer_null, 1);
    EXPECT_EQ(pauses(), configured_pauses(entry));
    EXPECT_EQ(rec().pieces,
              traced(entry, {"ReadRollV1V2 SendMeasBoardCmd \n    Status_Comm : 44 l_SendResult: 1\n"
                             "Received_Data_Size : " + std::to_string(reply.size()) + "\n",
                             "ReadRollV1V2 GetMeasBoardResult \n    Status_Comm : 44 l_GetResult: 1\n"}));
}

INSTANTIATE_TEST_SUITE_P(Cards, RollV1V2Card, kCardsEntered, card_and_entry);

// ---- What both refuse -----------------------------------------------------------------

struct RollOp {
    const char* name;
    int32_t (*call)(void* record);
    const char* banner; // nullptr: none
    const char* pause_line;
    // The one difference in pausing between the two reads in the refusal cases: only ReadRollVX
    // pauses after a reply shorter than the header.
    bool pauses_on_short_reply;
};

const RollOp kVX{"vx", [](void* r) { return call_roll_vx(kBoard, r, 63); }, "Kalvesta : ReadRollVX : \n", kVXPause,
                 true};
const RollOp kV1V2{"v1v2", [](void* r) { return call_roll_v1v2(kBoard, r, 65, 5000); }, nullptr, kV1V2Pause, false};

// When a refused read makes its 10 ms pause. on_short_reply has no answer of its own: the test
// settles it with the pauses_on_short_reply of the read under test.
enum class Pauses { never, always, on_short_reply };

struct RollRefusalCase {
    const char* name;
    Card card;
    Answer answer;
    int32_t result;
    bool fetched;
    Pauses pauses;
};

// Gives every word that serves as a count, for either read and any of the card kinds, the valid
// value 10, so a refusal in the table cannot come from the range check.
std::vector<uint8_t> in_range_reply(const Card& card) {
    std::vector<int32_t> header(10, 0);
    header[2] = header[3] = header[5] = header[7] = 10;
    return roll_reply(card, header, pattern(2000));
}
Answer with_send(Answer a, uint8_t send) {
    a.send = send;
    return a;
}
Answer with_get(Answer a, uint8_t get) {
    a.get = get;
    return a;
}

// A send or fetch result other than 1 counts as a failure, even 2. A board status other than 0 and
// 44 ends the read before the fetch and is returned unchanged, unless the general status is set
// too, which makes it 254. The 36-byte usb_jov reply would be a whole header for the other kinds,
// and its zero words would read as valid counts, so only a check against 40 bytes refuses it.
const RollRefusalCase kRollRefusals[] = {
    {"refused_send", kIsa, with_send(Answer::with_reply(in_range_reply(kIsa)), 0), 254, false, Pauses::always},
    {"send_result_two", kIsa, with_send(Answer::with_reply(in_range_reply(kIsa)), 2), 254, false, Pauses::always},
    {"board_status", kIsa, Answer::status(3), 3, false, Pauses::always},
    {"board_status_45", kIsa, Answer::status(45), 45, false, Pauses::always},
    {"board_and_general_status", kIsa, Answer::status(3, 1), 254, false, Pauses::always},
    {"failed_fetch", kIsa, with_get(Answer::with_reply(in_range_reply(kIsa)), 0), 254, true, Pauses::never},
    {"fetch_result_two", kUsb, with_get(Answer::with_reply(in_range_reply(kUsb), 44), 2), 254, true, Pauses::never},
    {"reply_of_35_bytes", kIsa, Answer::with_reply(pattern(35)), 254, true, Pauses::on_short_reply},
    {"empty_reply", kUsb, Answer::with_reply({}), 254, true, Pauses::on_short_reply},
    {"usb_jov_reply_of_36_bytes", kUsbJov, Answer::with_reply(le_words({0, 0, 0, 0, 0, 0, 0, 0, 0})), 254, true,
     Pauses::on_short_reply},
    {"usb_jov_reply_of_39_bytes", kUsbJov, Answer::with_reply(pattern(39)), 254, true, Pauses::on_short_reply},
};

class RollRefusal : public RollingReadTest,
                    public ::testing::WithParamInterface<std::tuple<RollOp, RollRefusalCase, Entry>> {};

TEST_P(RollRefusal, LeavesRecordAndStage) {
    const auto& [op, c, entry] = GetParam();
    use(c.card);
    enter(entry);
    fill_stage();
    const std::vector<uint8_t> stage_before = stage();
    push(c.answer);
    GuardedRecord record(kRecordBytes);
    const RecordImage untouched = record.expected();

    EXPECT_EQ(op.call(record.data()), c.result);

    EXPECT_TRUE(record.holds(untouched));
    EXPECT_EQ(stage(), stage_before);
    EXPECT_TRUE(rec().boxes.empty());
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), c.fetched ? 1U : 0U);
    const bool paused = c.pauses == Pauses::always || (c.pauses == Pauses::on_short_reply && op.pauses_on_short_reply);
    const uint32_t calls = c.fetched ? 2U : 1U;
    PauseList want_pauses;
    // A configured pause goes before each driver call, so without a fetch there is just the one
    // before the send.
    if (entry.delay_ms != 0) {
        want_pauses = c.fetched ? PauseList{{25, 0}, {25, 1}} : PauseList{{25, 0}};
    }
    for (const auto& pause : ten_ms_after(calls, paused)) {
        want_pauses.push_back(pause);
    }
    EXPECT_EQ(pauses(), want_pauses);
    std::vector<std::string> pieces = rec().pieces;
    if (!entry.traced) {
        EXPECT_TRUE(pieces.empty());
        return;
    }
    // The banner is taken off first, so that the pieces left are one per driver call, plus the
    // pause line if there is one, for both reads.
    if (op.banner != nullptr) {
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces.front(), op.banner);
        pieces.erase(pieces.begin());
    }
    ASSERT_EQ(pieces.size(), calls + (paused ? 1U : 0U));
    EXPECT_EQ(pieces.back() == op.pause_line, paused);
    if (c.fetched && op.banner != nullptr) {
        // Without a whole header there is no count to show.
        EXPECT_TRUE(pieces[1].ends_with("nbre r\xE9" "el d'acqui: 0\n")) << pieces[1];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RollRefusal,
                         ::testing::Combine(::testing::Values(kVX, kV1V2), ::testing::ValuesIn(kRollRefusals),
                                            ::testing::ValuesIn(kEntries)),
                         [](const ::testing::TestParamInfo<std::tuple<RollOp, RollRefusalCase, Entry>>& row) {
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name + "_" +
                                    std::get<2>(row.param).name;
                         });

// The gate refuses only the reply buffer and lets other allocations pass. Both commands have been
// sent by then, so the driver sees two sends, but without a buffer nothing is fetched and each
// read ends with 254.
TEST_F(RollingReadTest, FailedReplyBufferAllocationFetchesNothing) {
    set_alloc_gate([](AllocSite site, size_t) { return site != AllocSite::reply; });
    push(Answer::with_reply(in_range_reply(kIsa)));
    push(Answer::with_reply(in_range_reply(kIsa)));
    GuardedRecord record(kRecordBytes);
    const RecordImage untouched = record.expected();
    EXPECT_EQ(call_roll_vx(kBoard, record.data(), 62), 254);
    EXPECT_EQ(call_roll_v1v2(kBoard, record.data(), 65, 5000), 254);
    EXPECT_TRUE(record.holds(untouched));
    EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 2U);
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
}

// Each read runs once to success and once into board status 3, so both the normal lines and the
// pause line would have had a chance to appear. The two pauses come from the two refusals; a read
// that copies samples makes none.
TEST_F(RollingReadTest, NothingIsTracedWhileTheTraceIsOff) {
    push(Answer::with_reply(in_range_reply(kIsa)));
    push(Answer::status(3));
    push(Answer::with_reply(in_range_reply(kIsa)));
    push(Answer::status(3));
    GuardedRecord record(kRecordBytes);
    EXPECT_EQ(call_roll_vx(kBoard, record.data(), 62), 0);
    EXPECT_EQ(call_roll_vx(kBoard, record.data(), 62), 3);
    EXPECT_EQ(call_roll_v1v2(kBoard, record.data(), 65, 5000), 0);
    EXPECT_EQ(call_roll_v1v2(kBoard, record.data(), 65, 5000), 3);
    EXPECT_TRUE(rec().pieces.empty());
    EXPECT_EQ(rec().pauses.size(), 2U) << "the refusals' pauses do not depend on the trace";
}

} // namespace
} // namespace kalvesta::testing
