// The virtual board's entry points, compiled into this program: an exception inside (here, no
// memory for anything) never leaves them; the call answers as a failed driver call, said once.
#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "tarvion/driver.h"

namespace {

TEST(VirtualBoardEntryPoints, NoMemoryFailsTheCallAndIsSaidOnce) {
    ASSERT_EQ(LoadMeasDrivers(), 1);
    const kalvesta::MeasBoardCmd command{1, 3, kalvesta::kMarker, 0, 10000, 0};
    kalvesta::MeasBoardStatus status{};
    ASSERT_EQ(SendMeasBoardCmd(0, &command, &status, nullptr), 1) << "the board answers while memory lasts";

    ::testing::internal::CaptureStderr();
    kalvesta::testing::fail_allocations_from(1);
    uint8_t results[3] = {};
    status = {};
    results[0] = SendMeasBoardCmd(0, &command, &status, nullptr);
    const kalvesta::MeasBoardStatus failed = status;
    status = {};
    results[1] = SendMeasBoardCmd(0, &command, &status, nullptr);
    results[2] = LoadMeasDrivers();
    kalvesta::testing::fail_allocations_from(0);
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], 0);
    EXPECT_EQ(failed.Status_General, 1);
    EXPECT_EQ(said, "kalvesta-sim: a driver call failed inside the virtual board (std::bad_alloc); such a call "
                    "answers as a failed driver call\n");
    EXPECT_EQ(CleanupMeas(), 1);
}

} // namespace
