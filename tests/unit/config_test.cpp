// The configuration read by _WAITBOARDINIT: which file, the exact "yes", the delay.
#include <gmock/gmock.h>

#include "kalvesta.h"
#include "support/core_fixture.h"

namespace kalvesta::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// Each case puts INI text in rec().config, runs _WAITBOARDINIT through wait_board(), then checks
// what that call left in the shared state: the trace flag, g_context.pause_ms and the recorded
// trace pieces. The delay cases go on to a started board and one measurement, because a pause
// shows only when the driver is called. The file is read during initialisation, so the text has to
// be in place before wait_board().
class ConfigTest : public CoreTest {
  protected:
    static int32_t wait_board() {
        uint32_t count = 0;
        return _WAITBOARDINIT(0, 0, &count);
    }
};

struct DebugCase {
    const char* file;
    uint8_t debug;
    uint32_t delay;
};

class DebugValue : public ConfigTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(DebugValue, OnlyTheExactYesTurnsTheTraceOn) {
    rec().config = GetParam().file;
    // The flag starts opposite to the expected value, so an initialisation that left it alone
    // would fail both the "on" and the "off" cases.
    trace(GetParam().debug == 0);
    EXPECT_EQ(wait_board(), 0);
    EXPECT_EQ(trace_on(), GetParam().debug == 1);
    EXPECT_EQ(g_context.pause_ms, GetParam().delay);
    EXPECT_THAT(rec().config_files_asked, Each(std::string(".\\KALVESTA.INI")));
}

// Section and key names match in either case, but the value must be exactly "yes". Delay does not
// depend on Debug: "Debug=Yes" with "Delay=25" leaves the trace off and still sets 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugValue,
    ::testing::Values(DebugCase{"[CONFIG]\nDebug=yes\n", 1, 0}, DebugCase{"[config]\ndebug = yes\ndelay=7\n", 1, 7},
                      DebugCase{"[CONFIG]\nDebug=Yes\nDelay=25\n", 0, 25}, DebugCase{"[CONFIG]\nDebug=YES\n", 0, 0},
                      DebugCase{"[CONFIG]\nDebug=yess\n", 0, 0}, DebugCase{"[CONFIG]\nDebug=ye\n", 0, 0},
                      DebugCase{"[CONFIG]\nDebug=no\n", 0, 0}, DebugCase{"[OTHER]\nDebug=yes\nDelay=9\n", 0, 0},
                      DebugCase{"", 0, 0}));

// The pause before every driver call, as the file writes it. Windows reads a number modulo
// 2^32, so "-1" arrives as 4294967295: from 2^31 on the pause is taken as none, while the
// trace still shows what the file said.
struct DelayCase {
    const char* written;
    uint32_t paused; // 0: no pause at all
    const char* traced;
};

class DelayValue : public ConfigTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayValue, AbsurdPausesAreTakenAsNone) {
    rec().config = std::string("[CONFIG]\nDebug=yes\nDelay=") + GetParam().written + "\n";
    ASSERT_EQ(wait_board(), 0);
    EXPECT_EQ(g_context.pause_ms, GetParam().paused);
    ASSERT_GE(rec().pieces.size(), 3U);
    // Pieces 0 and 1 are the banner and the delay label, so the number is piece 2. Debug=yes in
    // the text is what makes it appear.
    EXPECT_EQ(rec().pieces[2], GetParam().traced);
    ASSERT_EQ(_APPLI_START(1, "ISA"), 0);
    push(Answer::with_reply(le_words({1, 2, 3})));
    int32_t result[KALVESTA_VOLTMETRE_RESULTATS_WORDS] = {};
    EXPECT_EQ(_VOLTMETRE_RESULTATS(1, 1, result), 0);
    std::vector<uint32_t> pauses;
    for (const Pause& p : rec().pauses) {
        pauses.push_back(p.ms);
    }
    // A successful exchange with reply bytes adds no pause of its own, so the list holds the
    // configured ones alone.
    if (GetParam().paused == 0) {
        EXPECT_TRUE(pauses.empty());
    } else {
        EXPECT_THAT(pauses, ElementsAre(GetParam().paused, GetParam().paused)) << "before the send and the fetch";
    }
}

// In the last row -2147483649 + 4294967296 = 2147483647, which is below 2^31, so it counts as a
// real pause.
INSTANTIATE_TEST_SUITE_P(Cases, DelayValue,
                         ::testing::Values(DelayCase{"1", 1, "1\n"}, DelayCase{"0", 0, "0\n"},
                                           DelayCase{"2147483647", 2147483647U, "2147483647\n"},
                                           DelayCase{"2147483648", 0, "-2147483648\n"}, DelayCase{"-1", 0, "-1\n"},
                                           DelayCase{"4294967295", 0, "-1\n"},
                                           DelayCase{"-2147483648", 0, "-2147483648\n"},
                                           DelayCase{"-2147483649", 2147483647U, "2147483647\n"}));

TEST_F(ConfigTest, NoFileMeansNoTraceAndNoPauses) {
    // Leftover settings from an earlier run: a missing file must overwrite both, not keep them.
    trace(true);
    delay(40);
    EXPECT_EQ(wait_board(), 0);
    EXPECT_FALSE(trace_on());
    EXPECT_EQ(g_context.pause_ms, 0U);
    EXPECT_TRUE(rec().pieces.empty());
    EXPECT_TRUE(rec().pauses.empty());
}

TEST_F(ConfigTest, TraceStartsWithBannerAndDelay) {
    rec().config = "[CONFIG]\r\nDebug=yes\r\nDelay=25\r\n";
    EXPECT_EQ(wait_board(), 0);
    EXPECT_THAT(rec().pieces, ElementsAre("Kalvesta : WAITBOARDINIT \n", "Kalvesta : Delay :\t", "25\n",
                                          "Kalvesta : WAITBOARDINIT EnumMeasDrivers OK\n"));
}

TEST_F(ConfigTest, EveryInitialisationRereadsTheFile) {
    rec().config = "[CONFIG]\nDebug=yes\nDelay=5\n";
    EXPECT_EQ(wait_board(), 0);
    EXPECT_TRUE(trace_on());
    rec().config = "[CONFIG]\nDebug=no\nDelay=0\n";
    // Drops the first run's lines, so the final check sees only what the second run wrote.
    rec().pieces.clear();
    EXPECT_EQ(wait_board(), 0);
    EXPECT_FALSE(trace_on());
    EXPECT_EQ(g_context.pause_ms, 0U);
    EXPECT_TRUE(rec().pieces.empty());
}

TEST_F(ConfigTest, BeforeAnyInitialisationNothingIsTracedOrPaused) {
    EXPECT_EQ(_CLOSEBOARD(), 0);
    EXPECT_EQ(_APPLI_START(1, "USB"), 254);
    EXPECT_TRUE(rec().pieces.empty());
    EXPECT_TRUE(rec().pauses.empty());
    EXPECT_TRUE(rec().config_files_asked.empty()) << "only _WAITBOARDINIT reads the file";
}

} // namespace
} // namespace kalvesta::testing
