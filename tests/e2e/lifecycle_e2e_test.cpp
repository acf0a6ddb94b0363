// The board's life end to end: one board found, started, reset and started again; none
// found when the virtual board is configured without one.
#include "e2e_fixture.h"

namespace kalvesta::e2e {
namespace {

using LifecycleTest = VirtualBoardTest;

TEST_F(LifecycleTest, OneBoardStartsResetsAndStartsAgain) {
    KV_EXPORT_OR_SKIP(reset, _RESETBOARD);
    KV_EXPORT_OR_SKIP(appli_start, _APPLI_START);
    ASSERT_NO_FATAL_FAILURE(start("USB"));
    EXPECT_EQ(reset(kBoard), KALVESTA_OK);
    EXPECT_EQ(appli_start(kBoard, "USB"), KALVESTA_EXCHANGE_FAILED) << "a reset board is started anew";
    ASSERT_NO_FATAL_FAILURE(start("USB"));
}

TEST_F(LifecycleTest, NoBoardWhenTheVirtualBoardHasNone) {
    KV_EXPORT_OR_SKIP(wait_board_init, _WAITBOARDINIT);
    KV_EXPORT_OR_SKIP(appli_start, _APPLI_START);
    configure("boards = 0\n");
    uint32_t drivers = 99;
    EXPECT_EQ(wait_board_init(0, 0, &drivers), KALVESTA_EXCHANGE_FAILED);
    EXPECT_EQ(drivers, 0u);
    EXPECT_EQ(appli_start(kBoard, "ISA"), KALVESTA_EXCHANGE_FAILED);
}

} // namespace
} // namespace kalvesta::e2e
