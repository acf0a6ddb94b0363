// Edges of the frame and the runner that no export reaches with its own fixed values: the
// result names, a trace line with no room, and the row check's acceptance at run time (the
// family tables only meet it in the compiler).
#include <cstring>

#include <gtest/gtest.h>

#include "commands/command_row.h"
#include "frame/result.h"
#include "frame/trace.h"
#include "support/core_fixture.h"

namespace kalvesta::testing {
namespace {

TEST(ResultName, NamesTheLibrarysCodesAndNothingElse) {
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "KALVESTA_OK"},
        {250, "KALVESTA_BAD_ARGUMENT"},
        {253, "KALVESTA_NULL_OR_COUNT"},
        {254, "KALVESTA_EXCHANGE_FAILED"},
        {44, "board status"},
        {-1, "board status"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(result_name(c.code), c.name) << c.code;
    }
}

// One sound row of every reader and every check: the other half of RowIsSound's refusals,
// so a check that refused everything would fail here.
constexpr CommandRow kOneOfEachReader[] = {
    {.name = "X", .code = 1, .timeout_ms = 10000, .words = 5},
    {.name = "X", .banner = BannerStyle::own_text, .banner_text = "banner\n", .code = 1, .timeout_ms = 5000},
    {.name = "X",
     .check = Check::channel,
     .code = 3,
     .code_ch2 = 4,
     .timeout_ms = 5000,
     .reader = Reader::read_results,
     .words = 1,
     .reply_words = 9},
    {.name = "X", .check = Check::selector, .code = 35, .timeout_ms = 5000, .words = 1},
    {.name = "X", .code = 78, .timeout_ms = 5000, .reader = Reader::read_scope, .reply_words = 2, .reply_words_usb = 3},
    {.name = "X", .code = 79, .timeout_ms = 5000, .reader = Reader::read_scope},
    {.name = "X", .code = 80, .timeout_ms = 5000, .reader = Reader::read_buffer, .words = 2, .reply_words = 4},
    {.name = "X",
     .code = 81,
     .timeout_ms = 5000,
     .reader = Reader::read_data,
     .words = 1,
     .zero_words = 1,
     .reply_words = 4},
    {.name = "X", .reader = Reader::read_diesel},
    {.name = "X", .check = Check::channel, .code = 62, .code_ch2 = 63, .reader = Reader::roll_vx},
    {.name = "X", .code = 64, .timeout_ms = 5000, .reader = Reader::roll_v1v2},
};

TEST(RowIsSound, AcceptsASoundRowOfEveryReader) {
    for (const CommandRow& row : kOneOfEachReader) {
        EXPECT_TRUE(row_is_sound(row)) << static_cast<int>(row.reader);
    }
    EXPECT_TRUE(rows_are_sound(kOneOfEachReader));
}

class FramePathsTest : public CoreTest {};

// With no room there is no terminator either: writing the buffer out would read past it.
TEST_F(FramePathsTest, TraceLineWithNoRoomWritesNothing) {
    trace(true);
    char line[4];
    std::memset(line, '#', sizeof line);
    trace_format(line, 0, "%d", 12);
    EXPECT_TRUE(rec().pieces.empty());
    EXPECT_EQ(std::memcmp(line, "####", sizeof line), 0);
}

} // namespace
} // namespace kalvesta::testing
