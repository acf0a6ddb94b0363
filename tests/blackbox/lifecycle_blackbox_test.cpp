// The lifecycle through the shipping library, with a real KALVESTA.INI in the working
// directory and the platform's own trace output.
#include <gmock/gmock.h>

#include "support/blackbox.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;

class LifecycleBlackBox : public BlackBoxTest {};

TEST_F(LifecycleBlackBox, ConfiguredTraceAndDelayFromTheFile) {
    // The comment line, the CRLF endings, the mixed-case section name and the spaces around key
    // and value must all be tolerated for the trace and the delay to take effect.
    write_config("; bench settings\r\n[Config]\r\n  Debug = yes  \r\nDelay=25\r\n");
    uint32_t count = 0;
    // 11 and 22 are only markers, looked for again in the recorded enumeration call.
    EXPECT_EQ(_WAITBOARDINIT(11, 22, &count), 0);
    EXPECT_EQ(count, 1U);
    EXPECT_EQ(_APPLI_START(3, "USB_JOV"), 0);
    EXPECT_EQ(_CLOSEBOARD(), 0);
    EXPECT_EQ(_CLEANUPMEAS(), 0);
    // One element per trace write, so the delay's label and its value are separate pieces.
    EXPECT_THAT(take().pieces, ElementsAre("Kalvesta : WAITBOARDINIT \n", "Kalvesta : Delay :\t", "25\n",
                                           "Kalvesta : WAITBOARDINIT EnumMeasDrivers OK\n",
                                           "--------Kalvesta : APPLI_START-------- \n", "Kalvesta : Carte USB\n",
                                           "Kalvesta : CLOSEBOARD \n", "Kalvesta : CLEANUPMEAS \n"));
    const auto calls = driver_calls();
    // The count is exact: closing and cleaning up together may add only the one FAKE_CLEANUP.
    ASSERT_EQ(calls.size(), 4U);
    EXPECT_EQ(calls[0].kind, FAKE_LOAD);
    EXPECT_EQ(calls[1].kind, FAKE_ENUM);
    EXPECT_EQ(calls[1].first, 11U);
    EXPECT_EQ(calls[1].second, 22U);
    EXPECT_EQ(calls[2].kind, FAKE_INIT);
    EXPECT_EQ(calls[2].board, 3U);
    EXPECT_EQ(calls[3].kind, FAKE_CLEANUP);
}

TEST_F(LifecycleBlackBox, CaseVariantsOfYesLeaveTheTraceOff) {
    // The last two values contain yes but are not equal to it, so a prefix or substring match
    // would fail here.
    for (const char* value : {"Yes", "YES", "yess", "\"yes\"x"}) {
        write_config(std::string("[CONFIG]\nDebug=") + value + "\n");
        uint32_t count = 0;
        EXPECT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
        // Closing also writes a trace line when the trace is on, which gives each value a second
        // chance to show itself.
        EXPECT_EQ(_CLOSEBOARD(), 0);
        EXPECT_TRUE(take().pieces.empty()) << value;
    }
}

TEST_F(LifecycleBlackBox, NoFileMeansNoTrace) {
    remove_config();
    uint32_t count = 0;
    EXPECT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
    // A missing file is no error: initialisation and start both succeed, only silently.
    EXPECT_EQ(_APPLI_START(1, "ISA"), 0);
    EXPECT_TRUE(take().pieces.empty());
}

TEST_F(LifecycleBlackBox, FailedStepsAndRestart) {
    const FakeLifecycle no_driver{1, 1, 1, 1, 0, 0};
    fake_set_lifecycle(&no_driver);
    // Starts non-zero, so the 0 expected below proves that the failed call wrote the count.
    uint32_t count = 5;
    EXPECT_EQ(_WAITBOARDINIT(0, 0, &count), 254);
    EXPECT_EQ(count, 0U);
    EXPECT_EQ(_APPLI_START(1, "ISA"), 254);
    // The start is refused before the driver's init is reached, since no board was enumerated.
    EXPECT_EQ(driver_calls_of(FAKE_INIT).size(), 0U);

    fake_reset();
    EXPECT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
    EXPECT_EQ(_RESETBOARD(1), 0);
    EXPECT_EQ(_APPLI_START(1, "ISA"), 254) << "a reset board must be enumerated again";
    // The first reset used up the enumeration, so a second one finds no board either until
    // _WAITBOARDINIT runs again.
    EXPECT_EQ(_RESETBOARD(1), 254);
    EXPECT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
    EXPECT_EQ(_APPLI_START(1, "ISA"), 0);
    // A null argument answers 253, distinct from the 254 of a failed step, even with the board
    // ready.
    EXPECT_EQ(_WAITBOARDINIT(0, 0, nullptr), 253);
    EXPECT_EQ(_APPLI_START(1, nullptr), 253);
}

#if !defined(_WIN32)
TEST_F(LifecycleBlackBox, FileNameIsMatchedIgnoringCase) {
    remove_config();
    {
        std::FILE* f = std::fopen("kalvesta.ini", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("[CONFIG]\nDebug=yes\n", f);
        std::fclose(f);
    }
    uint32_t count = 0;
    EXPECT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
    // Removed before the check, because at(0) throws when there is no trace and would leave the
    // file behind.
    std::remove("kalvesta.ini");
    EXPECT_EQ(take().pieces.at(0), "Kalvesta : WAITBOARDINIT \n");
}
#endif

} // namespace
} // namespace kalvesta::testing
