// The runner's own share of every measurement export: the rows it refuses at compile time,
// and the card kind that decides a reply's size at the moment of each call.
#include <cstring>

#include <gmock/gmock.h>

#include "commands/command_row.h"
#include "frame/context.h"
#include "kalvesta.h"
#include "support/core_fixture.h"

namespace kalvesta::testing {
namespace {

using enum Reader;
using enum Check;

// Tests the row rules and the running of a row against a fake driver. The first part pairs each
// faulty row with a pointer to one rule, so the combined check and that single rule can be asked
// about the same row; sound rows go through the combined check at compile time. The second part
// instantiates run_command with constant rows after queuing a driver answer, then judges the run
// by its traces: words written over a pre-filled record, and pauses logged with the number of
// driver calls before them. Card kind, delay and trace are shared state, so they must be set
// before the run they should affect.
struct BrokenRow {
    const char* why;
    bool (*rule)(const CommandRow&); // the one rule the row breaks
    CommandRow row;
};

// Each row breaks the rule it names; a family table holding one of them would not compile.
constexpr BrokenRow kBrokenRows[] = {
    {"no name", &row_rule::NamesItsExport::holds, {.name = nullptr, .code = 1, .timeout_ms = 5000}},
    {"own banner without its text",
     &row_rule::OwnBannerHasItsText::holds,
     {.name = "X", .banner = BannerStyle::own_text, .code = 1, .timeout_ms = 5000}},
    {"channel 2's code is not channel 1's plus one",
     &row_rule::ChannelTwoCodeFollowsChannelOne::holds,
     {.name = "X", .check = channel, .code = 1, .code_ch2 = 3, .timeout_ms = 5000}},
    {"second code without a channel",
     &row_rule::SecondCodeOnlyWithAChannel::holds,
     {.name = "X", .code = 1, .code_ch2 = 2, .timeout_ms = 5000}},
    {"selector that is not the only word",
     &row_rule::SelectorIsTheOnlyWord::holds,
     {.name = "X", .check = selector, .code = 1, .timeout_ms = 5000, .words = 2}},
    {"more than ten words",
     &row_rule::WordsFitOneCommand::holds,
     {.name = "X", .code = 1, .timeout_ms = 5000, .words = 10, .zero_words = 1}},
    {"words for a reader that sends none",
     &row_rule::WordsOnlyForAReaderThatSendsThem::holds,
     {.name = "X", .code = 1, .timeout_ms = 5000, .reader = read_scope, .words = 1}},
    {"result read without a word count",
     &row_rule::CountedReadHasAWordCount::holds,
     {.name = "X", .code = 1, .timeout_ms = 5000, .reader = read_results}},
    {"more header words than a block has",
     &row_rule::HeaderWordsFitABlockHeader::holds,
     {.name = "X", .code = 1, .timeout_ms = 5000, .reader = read_scope, .reply_words = 10}},
    {"reply words for a command without reply",
     &row_rule::ReplyWordsOnlyForACountedRead::holds,
     {.name = "X", .code = 1, .timeout_ms = 5000, .reply_words = 1}},
    {"USB reply words for a command without reply",
     &row_rule::ReplyWordsOnlyForACountedRead::holds,
     {.name = "X", .code = 1, .timeout_ms = 5000, .reply_words_usb = 1}},
    {"more USB header words than a block has",
     &row_rule::HeaderWordsFitABlockHeader::holds,
     {.name = "X", .code = 1, .timeout_ms = 5000, .reader = read_scope, .reply_words = 2, .reply_words_usb = 10}},
    {"no timeout", &row_rule::TimeoutGivenWhereTheReaderHasNone::holds, {.name = "X", .code = 1}},
    {"a code for the diesel read, which sends its own",
     &row_rule::DieselRowNamesNoCode::holds,
     {.name = "X", .code = 69, .reader = read_diesel}},
    {"a timeout for the diesel read",
     &row_rule::TimeoutGivenWhereTheReaderHasNone::holds,
     {.name = "X", .timeout_ms = 5000, .reader = read_diesel}},
    {"a timeout for the one-channel rolling read",
     &row_rule::TimeoutGivenWhereTheReaderHasNone::holds,
     {.name = "X", .code = 62, .timeout_ms = 5000, .reader = roll_vx}},
    {"a reader outside the enumeration (a corrupted or newer row)",
     &row_rule::ReaderIsOneRunRowKnows::holds,
     {.name = "X", .code = 1, .timeout_ms = 5000, .reader = static_cast<Reader>(0xEE)}},
};

// Near misses of the broken rows: 63 is 62 plus one, the rolling and diesel reads give no timeout,
// the selector has exactly one word, and the last row is a block read with no header word count.
constexpr CommandRow kSoundRows[] = {
    {.name = "X", .check = channel, .code = 62, .code_ch2 = 63, .reader = roll_vx},
    {.name = "X", .reader = read_diesel},
    {.name = "X", .check = selector, .code = 35, .timeout_ms = 5000, .words = 1},
    {.name = "X", .code = 78, .timeout_ms = 5000, .reader = read_scope},
};
// Evaluated by the compiler, so a rule made too strict stops this test from building instead of
// failing when it runs.
static_assert(rows_are_sound(kSoundRows));

TEST(RowIsSound, RefusesEveryBrokenRow) {
    for (const BrokenRow& broken : kBrokenRows) {
        EXPECT_FALSE(row_is_sound(broken.row)) << broken.why;
        // Asks the named rule alone. Without this, a row that also broke some second rule would
        // pass the check above for the wrong reason.
        EXPECT_FALSE(broken.rule(broken.row)) << broken.why << ": broken, but not by the rule said";
    }
}

// The two counts differ, 2 and 3, so the number of words written tells which one was used.
constexpr CommandRow kByCard{
    .name = "X", .code = 37, .timeout_ms = 10000, .reader = read_scope, .reply_words = 2, .reply_words_usb = 3};
constexpr CommandRow kSameOnAll{.name = "X", .code = 93, .timeout_ms = 10000, .reader = read_scope, .reply_words = 4};

// Measures the header length from outside: the record is filled with a known byte, the row is run,
// and the words that no longer hold the filler are counted.
class RunnerTest : public CoreTest {
  protected:
    // Runs row with a full block reply and returns how many record words it wrote.
    template <const CommandRow& row> static int header_words_written() {
        // The answer has to be queued before the run, which takes it when it sends.
        push(Answer::with_reply(pattern(kBlockReply)));
        KalvestaBlockRecord record;
        // Filling with 0xBE makes an untouched header word read 0xBEBEBEBE, the value the loop
        // below stops at.
        std::memset(&record, 0xBE, sizeof record);
        EXPECT_EQ(run_command<row>(1, kNoChannel, &record), 0);
        int written = 0;
        // Counts from the front and stops at the first untouched word, so words 0 and 1 written
        // gives 2. The bound is tested first, which keeps the index inside the header when all of
        // it was written.
        while (written < KALVESTA_RECORD_HEADER_WORDS && record.header[written] != static_cast<int32_t>(0xBEBEBEBE)) {
            ++written;
        }
        return written;
    }
    // 2036 bytes. It may be declared after its use because member function bodies are compiled as
    // if the class were complete.
    static constexpr size_t kBlockReply = 36 + 2000;
};

// The same instantiation runs under card kinds 0, 1 and 0 again and must give 2, 3 and 2, which
// rules out a count fixed at compile time or cached by the first call.
TEST_F(RunnerTest, CardKindIsReadAtEachCall) {
    EXPECT_EQ(header_words_written<kByCard>(), 2);
    g_context.usb_card = 1;
    EXPECT_EQ(header_words_written<kByCard>(), 3);
    EXPECT_EQ(header_words_written<kSameOnAll>(), 4) << "a row without a USB count keeps its own on a USB card";
    g_context.usb_card = 0;
    EXPECT_EQ(header_words_written<kByCard>(), 2) << "nothing of the previous card kind is kept";
}

// Every reader pauses before its send and its fetch whether the trace is off or on: the
// plain call leaves the pause test out, so a configured pause must take the other way.
constexpr CommandRow kPacedWrite{.name = "X", .code = 1, .timeout_ms = 5000, .words = 1};
// A counted read must give its reply words to be a sound row, hence the 9 here and in the data
// row.
constexpr CommandRow kPacedResults{
    .name = "X", .code = 3, .timeout_ms = 5000, .reader = read_results, .reply_words = 9};
constexpr CommandRow kPacedScope{.name = "X", .code = 78, .timeout_ms = 5000, .reader = read_scope};
constexpr CommandRow kPacedData{
    .name = "X", .code = 30, .timeout_ms = 5000, .reader = read_data, .words = 1, .reply_words = 9};
// Neither code nor timeout, as the row rules demand for this reader.
constexpr CommandRow kPacedDiesel{.name = "X", .reader = read_diesel};
constexpr CommandRow kPacedRollVX{.name = "X", .code = 62, .reader = roll_vx};
// Unlike the one-channel rolling row above, this one names a timeout.
constexpr CommandRow kPacedRollV1V2{.name = "X", .code = 65, .timeout_ms = 5000, .reader = roll_v1v2};

class PacedRunnerTest : public CoreTest {
  protected:
    // Runs one row with trace off and then on, and compares the moments of the configured pauses
    // with the driver calls. The row is a template argument, so it must be a constant with static
    // storage; the words are passed on unchanged.
    template <const CommandRow& row, typename... Word> static void expect_paced(size_t driver_calls, Word... words) {
        for (const bool trace_on : {false, true}) {
            SCOPED_TRACE(trace_on ? "trace on" : "trace off");
            // Each pass must start from zero: the checks compare totals, and a second pass of a
            // two-call reader would otherwise count 4.
            reset_everything();
            delay(25);
            trace(trace_on);
            // One generous reply of 4036 bytes serves every reader, so the helper needs no size
            // per row.
            push(Answer::with_reply(pattern(36 + 4000)));
            alignas(8) uint8_t record[40 + 4000] = {}; // the longest record, the data read's
            (void)run_command<row>(1, kNoChannel, record, words...);
            std::vector<uint32_t> before_calls;
            for (const Pause& pause : rec().pauses) {
                // Picks out the configured pause by its length; pauses of other lengths are
                // ignored.
                if (pause.ms == 25) {
                    before_calls.push_back(pause.driver_calls_before);
                }
            }
            EXPECT_EQ(fake_call_count(), driver_calls);
            // One call expects a pause with 0 calls made; otherwise two calls are assumed, with
            // pauses after 0 and 1 calls. A fetch sent without its pause would leave just {0}.
            const std::vector<uint32_t> expected =
                driver_calls == 1 ? std::vector<uint32_t>{0} : std::vector<uint32_t>{0, 1};
            EXPECT_EQ(before_calls, expected);
        }
    }
};

// The write row has no reply to fetch and makes one driver call; the readers make two, a send and
// a fetch. The 7 is an arbitrary value for the one word that the write and data rows declare.
TEST_F(PacedRunnerTest, ConfiguredPausePrecedesEverySendAndFetchOfEveryReader) {
    expect_paced<kPacedWrite>(1, 7);
    expect_paced<kPacedResults>(2);
    expect_paced<kPacedScope>(2);
    expect_paced<kPacedData>(2, 7);
    expect_paced<kPacedDiesel>(2);
    expect_paced<kPacedRollVX>(2);
    expect_paced<kPacedRollV1V2>(2);
}

} // namespace
} // namespace kalvesta::testing
