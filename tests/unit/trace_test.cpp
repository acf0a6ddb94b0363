// Trace pieces: banners, the channel trace, truncation into fixed buffers.
#include <gmock/gmock.h>

#include "frame/trace.h"
#include "support/core_fixture.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;

class TraceTest : public CoreTest {};

// Never calls trace(true), so it relies on tracing being off when a test starts.
TEST_F(TraceTest, NothingIsWrittenWhileOff) {
    char line[20];
    trace_piece("x");
    trace_banner(BannerStyle::long_form, "X");
    trace_channel(1);
    trace_format(line, sizeof line, "%d", 1);
    EXPECT_TRUE(rec().pieces.empty());
}

TEST_F(TraceTest, BannerForms) {
    trace(true);
    trace_banner(BannerStyle::long_form, "VOLTMETRE_START");
    trace_banner(BannerStyle::short_form, "CTN_START_V1");
    // own_text goes out unchanged, newline included, while the other two forms add the prefix and
    // a space before the newline.
    trace_banner(BannerStyle::own_text, "--------Kalvesta : OHMMETRE_START --------\n");
    EXPECT_THAT(rec().pieces, ElementsAre("--------Kalvesta : VOLTMETRE_START-------- \n", "Kalvesta : CTN_START_V1 \n",
                                          "--------Kalvesta : OHMMETRE_START --------\n"));
}

TEST_F(TraceTest, ChannelTraceIsThreePieces) {
    trace(true);
    // INT_MIN is written as a subtraction because 2147483648 does not fit a 32-bit int; it gives
    // the longest text, 11 characters.
    trace_channel(-2147483647 - 1);
    EXPECT_THAT(rec().pieces, ElementsAre("Voie : ", "-2147483648\n", "\n"));
}

TEST_F(TraceTest, FormattedLineIsCutToItsLimit) {
    trace(true);
    char line[100];
    // The limit of 8, not the 100-byte array, does the cutting: seven characters plus the
    // terminating null.
    trace_format(line, 8, "%s", "0123456789");
    EXPECT_THAT(rec().pieces, ElementsAre("0123456"));
}

} // namespace
} // namespace kalvesta::testing
