// EEPROM reads and writes: the bytes each sends, what reaches the caller's destination, and
// the status each one counts as success.
#include <array>

#include <gmock/gmock.h>

#include "kalvesta.h"
#include "support/core_fixture.h"
#include "support/param_name.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;

// Drives the EEPROM read and both writes through a fake driver: a test queues an answer with push,
// calls the export, then inspects the recorded driver calls and the caller's buffer. Each answer
// serves one exchange, so it must be queued before the call that uses it. A read fetches only
// after a send result and a board status of exactly 1, while a write fetches nothing and wants
// board status 3. Refused input is also checked against an empty call record, because the return
// code alone does not tell where the call stopped.
class EepromTest : public CoreTest {};

TEST_F(EepromTest, ReadSendsTheLowBytesAndCopiesTheWholeReply) {
    trace(true);
    std::array<uint8_t, 8> destination{};
    destination.fill(0xEE);
    push(Answer::with_reply({1, 2, 3, 4, 5}, 1));
    // Neither 0x134 nor 0x156 fits a byte, so the two payload bytes hold 0x34 and 0x56; larger
    // values are cut, not refused.
    EXPECT_EQ(_READ_EEPROM(7, destination.data(), 0x134, 0x156), 0);

    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, 7U);
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, 9, 0xAA, 400, 2}));
    EXPECT_EQ(sent_payload(), (std::vector<uint8_t>{0x34, 0x56}));
    // The export takes no destination size, so the reply's length decides how much is written:
    // five bytes here, leaving the last three at the 0xEE fill. A caller must provide room for the
    // whole reply.
    EXPECT_THAT(destination, ElementsAre(1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE));
    EXPECT_THAT(rec().pieces, ElementsAre("--------Kalvesta : READ_EEPROM-------- \n"));

    push(Answer::with_reply({9}, 1));
    EXPECT_EQ(_READ_EEPROM(7, destination.data(), -1, 0x7FFFFF00), 0);
    EXPECT_EQ(sent_payload(1), (std::vector<uint8_t>{0xFF, 0x00}));
}

// The four numbers after the name script the driver's send and fetch results and the two statuses;
// the rest is what must follow. fetched and copied are separate because a failed fetch is still
// attempted but leaves the destination alone.
struct ReadCase {
    const char* name;
    uint8_t send;
    uint8_t get;
    uint16_t general;
    uint16_t comm;
    int32_t result;
    bool fetched;
    bool copied;
};

class EepromRead : public EepromTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(EepromRead, SendFetchAndStatusDecideResultAndCopy) {
    const ReadCase& c = GetParam();
    std::array<uint8_t, 4> destination{};
    destination.fill(0xEE);
    push(Answer::with_reply({0x11, 0x22}, c.send, c.get, c.general, c.comm));
    EXPECT_EQ(_READ_EEPROM(1, destination.data(), 0, 0), c.result);
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), c.fetched ? 1U : 0U);
    EXPECT_EQ(destination[0], c.copied ? 0x11 : 0xEE);
}

// The general status is judged after the copy: the bytes it came with stay in the destination.
INSTANTIATE_TEST_SUITE_P(Cases, EepromRead,
                         ::testing::Values(ReadCase{"success", 1, 1, 0, 1, 0, true, true},
                                           ReadCase{"fetch_result_any_nonzero", 1, 2, 0, 1, 0, true, true},
                                           ReadCase{"failed_fetch", 1, 0, 0, 1, 254, true, false},
                                           ReadCase{"general_status_after_copy", 1, 1, 5, 1, 254, true, true},
                                           ReadCase{"board_status_zero", 1, 1, 0, 0, 254, false, false},
                                           ReadCase{"board_status_three", 1, 1, 0, 3, 254, false, false},
                                           ReadCase{"refused_send", 0, 1, 0, 1, 254, false, false},
                                           ReadCase{"send_not_exactly_one", 2, 1, 0, 1, 254, false, false}),
                         ByName());

TEST_F(EepromTest, ReadRefusesANullDestinationAndSurvivesAMissingReplyBuffer) {
    EXPECT_EQ(_READ_EEPROM(1, nullptr, 0, 0), 253);
    EXPECT_TRUE(driver_calls().empty());

    struct NoReply {
        static bool allow(AllocSite site, size_t) { return site != AllocSite::reply; }
    };
    set_alloc_gate(&NoReply::allow);
    std::array<uint8_t, 4> destination{};
    push(Answer::with_reply({0x11}, 1));
    EXPECT_EQ(_READ_EEPROM(1, destination.data(), 0, 0), 254);
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
}

TEST_F(EepromTest, WriteSendsTheCallersBytesUnchanged) {
    trace(true);
    const std::vector<uint8_t> data = pattern(7);
    push(Answer::with_reply(pattern(4), 3)); // announced bytes are never fetched
    EXPECT_EQ(_WRITE_EEPROM(2, data.data(), 7), 0);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, 8, 0xAA, 400, 7}));
    EXPECT_EQ(sent_payload(), data);
    EXPECT_EQ(driver_calls().size(), 1U);
    EXPECT_THAT(rec().pieces, ElementsAre("--------Kalvesta : WRITE_EEPROM-------- \n"));
}

TEST_F(EepromTest, ExpWriteSendsPrefixBytesSixteenToTwentyThreeThenZeroToSevenThenTheData) {
    trace(true);
    const uint8_t data[] = {0xD0, 0xD1, 0xD2};
    push(Answer::status(3));
    EXPECT_EQ(_WRITE_EEPROM_EXP(2, data, 0x00AB12CD, 3), 0);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, 12, 0xAA, 400, 5}));
    // 0x00AB12CD puts 0xAB in front, then 0xCD; 0x12 is dropped. The data size of 5 is the two
    // prefix bytes plus three of data.
    EXPECT_EQ(sent_payload(), (std::vector<uint8_t>{0xAB, 0xCD, 0xD0, 0xD1, 0xD2}));
    EXPECT_THAT(rec().pieces, ElementsAre("--------Kalvesta : WRITE_EEPROM_EXP-------- \n"));

    // Bits 8-15 and 24-31 are never sent; with no data only the prefix goes.
    push(Answer::status(3));
    // A null pointer is accepted here only because the length is 0; with length 1 a null pointer
    // is refused.
    EXPECT_EQ(_WRITE_EEPROM_EXP(2, nullptr, 0xFF34FF12, 0), 0);
    EXPECT_EQ(sent_payload(1), (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
}

TEST_F(EepromTest, WritesRefusedBeforeAnyExchange) {
    const uint8_t data[] = {1};
    EXPECT_EQ(_WRITE_EEPROM(1, nullptr, 4), 254);
    EXPECT_EQ(_WRITE_EEPROM_EXP(1, nullptr, 0, 1), 254) << "no data to send";
    // In 32 bits 0xFFFFFFFE + 2 wraps to 0 and 0xFFFFFFFF + 2 to 1, so a size computed without a
    // check would describe a payload far smaller than the data.
    EXPECT_EQ(_WRITE_EEPROM_EXP(1, data, 0, 0xFFFFFFFEU), 254) << "length + 2 does not fit DataSize";
    EXPECT_EQ(_WRITE_EEPROM_EXP(1, data, 0, 0xFFFFFFFFU), 254);

    struct NoPayload {
        static bool allow(AllocSite site, size_t) { return site != AllocSite::payload; }
    };
    // Installed after the argument checks, so that this otherwise valid one-byte write can fail
    // only for want of its payload block.
    set_alloc_gate(&NoPayload::allow);
    EXPECT_EQ(_WRITE_EEPROM_EXP(1, data, 0, 1), 254);
    EXPECT_TRUE(driver_calls().empty());
}

struct WriteCase {
    const char* name;
    uint8_t send;
    uint16_t general;
    uint16_t comm;
    int32_t result;
};

class EepromWrite : public EepromTest, public ::testing::WithParamInterface<WriteCase> {
  protected:
    // Answer::status takes the board status first and the send result last, the reverse of the
    // order in WriteCase.
    static void answer(const WriteCase& c) { push(Answer::status(c.comm, c.general, c.send)); }
};

// Only Status_Comm 3 confirms a write; any nonzero send result counts as sent.
TEST_P(EepromWrite, BothWritesAreJudgedAlike) {
    const WriteCase& c = GetParam();
    const uint8_t data[] = {1, 2};
    answer(c);
    EXPECT_EQ(_WRITE_EEPROM(1, data, 2), c.result);
    answer(c);
    EXPECT_EQ(_WRITE_EEPROM_EXP(1, data, 0, 2), c.result);
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
}

// A send result of 2 is a success here, whereas the same 2 makes a read return 254.
INSTANTIATE_TEST_SUITE_P(Cases, EepromWrite,
                         ::testing::Values(WriteCase{"confirmed", 1, 0, 3, 0}, WriteCase{"send_result_two", 2, 0, 3, 0},
                                           WriteCase{"refused_send", 0, 0, 3, 254},
                                           WriteCase{"general_status", 1, 1, 3, 254},
                                           WriteCase{"board_status_one", 1, 0, 1, 254},
                                           WriteCase{"board_status_zero", 1, 0, 0, 254}),
                         ByName());

} // namespace
} // namespace kalvesta::testing
