// The configuration read by _WAITBOARDINIT: which file, the exact "yes", the delay.
#include <gmock/gmock.h>

#include "kalvesta.h"
#include "support/core_fixture.h"

namespace kalvesta::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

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
    g_context.RG_bDebug = 1 - GetParam().debug;
    EXPECT_EQ(wait_board(), 0);
    EXPECT_EQ(g_context.RG_bDebug, GetParam().debug);
    EXPECT_EQ(g_context.RG_lDelay, GetParam().delay);
    EXPECT_THAT(rec().config_files_asked, Each(std::string(".\\KALVESTA.INI")));
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugValue,
                         ::testing::Values(DebugCase{"[CONFIG]\nDebug=yes\n", 1, 0},
                                           DebugCase{"[config]\ndebug = yes\ndelay=7\n", 1, 7},
                                           DebugCase{"[CONFIG]\nDebug=Yes\nDelay=25\n", 0, 25},
                                           DebugCase{"[CONFIG]\nDebug=YES\n", 0, 0},
                                           DebugCase{"[CONFIG]\nDebug=yess\n", 0, 0},
                                           DebugCase{"[CONFIG]\nDebug=ye\n", 0, 0},
                                           DebugCase{"[CONFIG]\nDebug=no\n", 0, 0},
                                           DebugCase{"[OTHER]\nDebug=yes\nDelay=9\n", 0, 0},
                                           DebugCase{"", 0, 0}));

TEST_F(ConfigTest, NoFileMeansNoTraceAndNoPauses) {
    g_context.RG_bDebug = 1;
    g_context.RG_lDelay = 40;
    EXPECT_EQ(wait_board(), 0);
    EXPECT_EQ(g_context.RG_bDebug, 0);
    EXPECT_EQ(g_context.RG_lDelay, 0U);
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
    EXPECT_EQ(g_context.RG_bDebug, 1);
    rec().config = "[CONFIG]\nDebug=no\nDelay=0\n";
    rec().pieces.clear();
    EXPECT_EQ(wait_board(), 0);
    EXPECT_EQ(g_context.RG_bDebug, 0);
    EXPECT_EQ(g_context.RG_lDelay, 0U);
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
