// The five lifecycle exports: driver calls, the board-found state, card kinds, trace.
#include <gmock/gmock.h>

#include "kalvesta.h"
#include "support/core_fixture.h"
#include "support/param_name.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;

// These tests script the fake driver's lifecycle answers, call the exports and check g_context,
// the driver log and the trace. The central state is board_found: a successful enumeration sets
// it, starting or resetting a board requires it, and a failed start, a successful reset or a close
// clears it. Tests that need a found board therefore call wait_board() first. The card kind flags
// are kept apart from that state and outlive its loss.
class LifecycleTest : public CoreTest {
protected:
    // The count is the third parameter here but the last field of FakeLifecycle. The defaults let
    // init and reset succeed, so a test names only the answers it changes.
    static void lifecycle(uint8_t load, uint8_t enumerate, uint32_t count, uint8_t init = 1, uint8_t reset = 1,
                          uint8_t cleanup = 0) {
        const FakeLifecycle l{load, enumerate, init, reset, cleanup, count};
        fake_set_lifecycle(&l);
    }
    static int32_t wait_board() {
        uint32_t count = 0;
        return _WAITBOARDINIT(7, 8, &count);
    }
};

// The last field lists only the lines that follow the banner, the delay label and the delay, which
// every case writes first.
struct WaitCase {
    const char* name;
    uint8_t board_found_before;
    uint8_t load, enumerate;
    uint32_t count;
    int32_t result;
    uint8_t board_found_after;
    std::vector<std::string> trace_after_delay;
};

class WaitBoardInit : public LifecycleTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitBoardInit, ResultStateAndTrace) {
    const WaitCase& c = GetParam();
    rec().config = "[CONFIG]\nDebug=yes\nDelay=0\n";
    g_context.board_found = c.board_found_before;
    // Set before the call, so the later check shows that enumeration leaves the card kind alone,
    // on success and on failure.
    g_context.usb_card = 1;
    lifecycle(c.load, c.enumerate, c.count);
    uint32_t count = 0xDEAD;
    EXPECT_EQ(_WAITBOARDINIT(7, 8, &count), c.result);
    EXPECT_EQ(g_context.board_found, c.board_found_after);
    EXPECT_EQ(g_context.usb_card, 1) << "the card kind survives";

    std::vector<std::string> expected{"Kalvesta : WAITBOARDINIT \n", "Kalvesta : Delay :\t", "0\n"};
    expected.insert(expected.end(), c.trace_after_delay.begin(), c.trace_after_delay.end());
    EXPECT_EQ(rec().pieces, expected);
    // When the driver does not load, enumeration is never reached, so there are no arguments or
    // count to compare.
    if (c.load != 0) {
        const auto enums = driver_calls_of(FAKE_ENUM);
        ASSERT_EQ(enums.size(), 1U);
        EXPECT_EQ(enums[0].first, 7U);
        EXPECT_EQ(enums[0].second, 8U);
        EXPECT_EQ(count, c.count);
    } else {
        EXPECT_TRUE(driver_calls_of(FAKE_ENUM).empty());
    }
}

// Only an enumeration result of exactly 1 with a count above zero finds a board. A failed load
// keeps the earlier state of 1, while a failed or empty enumeration clears it to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitBoardInit,
    ::testing::Values(
        WaitCase{"found", 0, 1, 1, 2, 0, 1, {"Kalvesta : WAITBOARDINIT EnumMeasDrivers OK\n"}},
        WaitCase{"load_fails_keeps_state", 1, 0, 1, 1, 254, 1, {}},
        WaitCase{"enum_fails", 1, 1, 0, 1, 254, 0, {"Kalvesta : WAITBOARDINIT EnumMeasDrivers KO!!!!!!!!!!!!\n"}},
        WaitCase{"enum_result_two_fails", 1, 1, 2, 1, 254, 0,
                 {"Kalvesta : WAITBOARDINIT EnumMeasDrivers KO!!!!!!!!!!!!\n"}},
        WaitCase{"no_driver", 1, 1, 1, 0, 254, 0,
                 {"Kalvesta : WAITBOARDINIT EnumMeasDrivers OK\n",
                  "Kalvesta : WAITBOARDINIT Aucun driver de trouver!!!\n"}}),
    ByName());

TEST_F(LifecycleTest, WaitBoardInitWithNullCountCallsNoDriver) {
    g_context.board_found = 1;
    rec().config = "[CONFIG]\nDebug=yes\nDelay=3\n";
    // The null check comes after the configuration and the banner but before the driver, so the
    // new delay is in force although the call returns 253.
    EXPECT_EQ(_WAITBOARDINIT(0, 0, nullptr), 253);
    EXPECT_TRUE(driver_calls().empty());
    EXPECT_EQ(g_context.board_found, 1);
    EXPECT_EQ(g_context.pause_ms, 3U) << "the configuration is read first";
    EXPECT_THAT(rec().pieces, ElementsAre("Kalvesta : WAITBOARDINIT \n", "Kalvesta : Delay :\t", "3\n"));
}

struct CardCase {
    const char* kind;
    uint8_t usb, jov;
    const char* line;
};

class AppliStartCard : public LifecycleTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(AppliStartCard, RecordsTheCardKindExactly) {
    const CardCase& c = GetParam();
    ASSERT_EQ(wait_board(), 0);
    // Both flags start opposite to the expected values, so a start that failed to write either one
    // would be noticed.
    g_context.usb_card = 1 - c.usb;
    g_context.usb_jov_card = 1 - c.jov;
    // Must follow wait_board(), which reads the configuration again and would turn the trace off.
    trace(true);
    EXPECT_EQ(_APPLI_START(0x42, c.kind), 0);
    EXPECT_EQ(g_context.usb_card, c.usb);
    EXPECT_EQ(g_context.usb_jov_card, c.jov);
    EXPECT_EQ(g_context.board_found, 1);
    EXPECT_THAT(rec().pieces, ElementsAre("--------Kalvesta : APPLI_START-------- \n", c.line));
    const auto inits = driver_calls_of(FAKE_INIT);
    ASSERT_EQ(inits.size(), 1U);
    EXPECT_EQ(inits[0].board, 0x42U);
}

// The whole string must match, including case and trailing characters: "USB " and "USB_JOV2" both
// fall to the other kind. "USB_JOV" sets both flags, so such a card also counts as USB.
INSTANTIATE_TEST_SUITE_P(Cases, AppliStartCard,
                         ::testing::Values(CardCase{"USB", 1, 0, "Kalvesta : Carte USB\n"},
                                           CardCase{"USB_JOV", 1, 1, "Kalvesta : Carte USB\n"},
                                           CardCase{"ISA", 0, 0, "Kalvesta : Carte ISA ou autres\n"},
                                           CardCase{"usb", 0, 0, "Kalvesta : Carte ISA ou autres\n"},
                                           CardCase{"USB ", 0, 0, "Kalvesta : Carte ISA ou autres\n"},
                                           CardCase{"USB_jov", 0, 0, "Kalvesta : Carte ISA ou autres\n"},
                                           CardCase{"USB_JOV2", 0, 0, "Kalvesta : Carte ISA ou autres\n"},
                                           CardCase{"", 0, 0, "Kalvesta : Carte ISA ou autres\n"}));

TEST_F(LifecycleTest, AppliStartNeedsAFoundBoard) {
    EXPECT_EQ(_APPLI_START(1, "USB"), 254);
    EXPECT_TRUE(driver_calls().empty());

    ASSERT_EQ(wait_board(), 0);
    ASSERT_EQ(_APPLI_START(1, "USB_JOV"), 0);
    // Only the start is made to fail. That one refusal forgets the board, so the next start needs
    // a new enumeration.
    lifecycle(1, 1, 1, /*init=*/0);
    EXPECT_EQ(_APPLI_START(1, "ISA"), 254);
    EXPECT_EQ(g_context.board_found, 0);
    EXPECT_EQ(g_context.usb_jov_card, 1) << "a failed start keeps the card kind";

    // Empties the call log and restores the successful answers, so the 254 that follows can come
    // only from the lost board state.
    fake_reset();
    EXPECT_EQ(_APPLI_START(1, "ISA"), 254) << "no retry without a new enumeration";
    EXPECT_TRUE(driver_calls().empty());
    ASSERT_EQ(wait_board(), 0);
    EXPECT_EQ(_APPLI_START(1, "ISA"), 0);
}

TEST_F(LifecycleTest, AppliStartWithNullCardKindCallsNoDriver) {
    ASSERT_EQ(wait_board(), 0);
    // Clears the enumeration made by wait_board() from the log, so the empty check covers the
    // start alone.
    fake_reset();
    trace(true);
    EXPECT_EQ(_APPLI_START(1, nullptr), 253);
    EXPECT_TRUE(driver_calls().empty());
    EXPECT_EQ(g_context.board_found, 1);
    EXPECT_THAT(rec().pieces, ElementsAre("--------Kalvesta : APPLI_START-------- \n"));
}

TEST_F(LifecycleTest, ResetForgetsTheBoardOnlyWhenTheDriverResetIt) {
    EXPECT_EQ(_RESETBOARD(1), 254) << "nothing found, nothing reset";
    EXPECT_TRUE(driver_calls().empty());

    ASSERT_EQ(wait_board(), 0);
    lifecycle(1, 1, 1, 1, /*reset=*/0);
    EXPECT_EQ(_RESETBOARD(5), 254);
    EXPECT_EQ(g_context.board_found, 1);

    // A non-zero reset result such as 7 counts as success, unlike enumeration, where 2 is a
    // failure.
    lifecycle(1, 1, 1, 1, /*reset=*/7);
    trace(true);
    EXPECT_EQ(_RESETBOARD(5), 0);
    EXPECT_EQ(g_context.board_found, 0);
    EXPECT_TRUE(rec().pieces.empty()) << "reset writes no banner";
    EXPECT_EQ(_APPLI_START(5, "ISA"), 254);
    const auto resets = driver_calls_of(FAKE_RESET);
    // The first _RESETBOARD(1) was refused before reaching the driver, so only the two later calls
    // are logged.
    ASSERT_EQ(resets.size(), 2U);
    EXPECT_EQ(resets[1].board, 5U);
}

TEST_F(LifecycleTest, CloseAndCleanup) {
    trace(true);
    // Closing succeeds even with no board found, and it makes no driver call.
    EXPECT_EQ(_CLOSEBOARD(), 0);
    EXPECT_TRUE(driver_calls().empty());
    g_context.board_found = 1;
    g_context.usb_card = 1;
    EXPECT_EQ(_CLOSEBOARD(), 0);
    EXPECT_EQ(g_context.board_found, 0);
    EXPECT_EQ(g_context.usb_card, 1);

    // The driver's byte is handed back unchanged and not turned into a result code: 0, 1 and 200
    // come back as they are, and 200 stays positive.
    for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{200}}) {
        lifecycle(1, 1, 1, 1, 1, value);
        EXPECT_EQ(_CLEANUPMEAS(), value);
    }
    EXPECT_EQ(driver_calls_of(FAKE_CLEANUP).size(), 3U);
    EXPECT_EQ(rec().pieces.front(), "Kalvesta : CLOSEBOARD \n");
    EXPECT_EQ(rec().pieces.back(), "Kalvesta : CLEANUPMEAS \n");
}

} // namespace
} // namespace kalvesta::testing
