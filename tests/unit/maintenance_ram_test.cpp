// The RAM self-test: the parameter text it sends, and the board's status passed through.
#include <array>

#include <gmock/gmock.h>

#include "kalvesta.h"
#include "support/core_fixture.h"
#include "support/param_name.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;

// Checks the RAM self-test export, which sends the parameter text, fetches the board's report into
// the caller's buffer and hands back the board's status. Success is therefore 1, not 0. A failed
// exchange or a nonzero general status gives 254 and a null result 253, and the fetch happens only
// when the board status is 1. Each test queues an answer before the exchange and then reads the
// driver record.
class RamTest : public CoreTest {};

TEST_F(RamTest, SendsTheTextWithItsNulAndFetchesStraightIntoTheResult) {
    trace(true);
    std::array<uint8_t, 8> result{};
    result.fill(0xEE);
    push(Answer::with_reply({0xA0, 0xA1, 0xA2}, 1));
    EXPECT_EQ(_AUTOTEST_RAM(6, "T1", result.data()), 1);

    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, 6U);
    // The size of 3 counts the terminator: 'T', '1' and the NUL.
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, 0, 0xAA, 400, 3}));
    EXPECT_EQ(sent_payload(), (std::vector<uint8_t>{'T', '1', 0}));
    const auto fetches = driver_calls_of(FAKE_FETCH);
    ASSERT_EQ(fetches.size(), 1U);
    EXPECT_EQ(fetches[0].fetch_size, 3U);
    EXPECT_THAT(result, ElementsAre(0xA0, 0xA1, 0xA2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE));
    EXPECT_THAT(rec().pieces, ElementsAre("--------Kalvesta : AUTOTEST_RAM-------- \n"));
}

TEST_F(RamTest, NullTextSendsNothingAndNullResultIsRefused) {
    std::array<uint8_t, 4> result{};
    push(Answer::with_reply({1}, 1));
    EXPECT_EQ(_AUTOTEST_RAM(1, nullptr, result.data()), 1);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(decode(sends[0]).data_size, 0U);
    // A null text goes out as no data with a null pointer and is not an error; only the result
    // pointer is required.
    EXPECT_EQ(sends[0].pointer_null, 1);

    // Clears the first call's record, without which the empty check below would see the earlier
    // send.
    fake_reset();
    EXPECT_EQ(_AUTOTEST_RAM(1, "x", nullptr), 253);
    EXPECT_TRUE(driver_calls().empty());
}

struct RamCase {
    const char* name;
    uint8_t send;
    uint8_t get;
    uint16_t general;
    uint16_t comm;
    int32_t result;
    bool fetched;
};

class RamStatus : public RamTest, public ::testing::WithParamInterface<RamCase> {};

TEST_P(RamStatus, BoardStatusIsPassedThrough) {
    const RamCase& c = GetParam();
    std::array<uint8_t, 4> result{};
    push(Answer::with_reply({1, 2}, c.send, c.get, c.general, c.comm));
    EXPECT_EQ(_AUTOTEST_RAM(1, "", result.data()), c.result);
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), c.fetched ? 1U : 0U);
}

// A nonzero general status outranks the board's: 7 with board status 2 gives 254, not 2. 65535
// comes back as 65535, so the 16-bit status is widened without a sign and does not turn into -1.
INSTANTIATE_TEST_SUITE_P(Cases, RamStatus,
                         ::testing::Values(RamCase{"report_fetched", 1, 1, 0, 1, 1, true},
                                           RamCase{"fetch_result_any_nonzero", 1, 3, 0, 1, 1, true},
                                           RamCase{"failed_fetch", 1, 0, 0, 1, 254, true},
                                           RamCase{"board_status_two", 1, 1, 0, 2, 2, false},
                                           RamCase{"board_status_zero", 1, 1, 0, 0, 0, false},
                                           RamCase{"board_status_large", 1, 1, 0, 65535, 65535, false},
                                           RamCase{"general_status", 1, 1, 7, 1, 254, false},
                                           RamCase{"general_and_board_status", 1, 1, 7, 2, 254, false},
                                           RamCase{"refused_send", 0, 1, 0, 1, 254, false},
                                           RamCase{"send_not_exactly_one", 2, 1, 0, 1, 254, false}),
                         ByName());

} // namespace
} // namespace kalvesta::testing
