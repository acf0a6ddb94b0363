// The four block reads: what reaches the driver, what lands in the caller's record (and
// nothing beside it), the staging words and sample stage they leave behind, the result,
// the pauses and the trace.
#include <gtest/gtest.h>

#include <iterator>

#include "frame/result.h"
#include "support/core_fixture.h"
#include "support/guarded_record.h"
#include "support/param_name.h"
#include "support/transport_calls.h"

namespace kalvesta::testing {
namespace {

// The nine header words, 36 bytes in a reply. Their values are distinct, and the mix of negative
// numbers and words with differing bytes, such as 0x11223344, makes a swapped byte order, a lost
// sign or a shifted word show up in the comparisons.
constexpr uint32_t kBoard = 0x51;
constexpr int32_t kHeader[9] = {0x11223344, -2, 3, 0x7FFFFFFF, -5, 6, 0x01020304, 8, -9};

// One block read with the fixed arguments its tests use, and what it should do with them.
struct BlockOp {
    // Goes into the generated test name, where gtest takes only letters, digits and underscores,
    // and must differ between ops because duplicate names are rejected.
    const char* name;
    // A plain function pointer, so the lambdas that fill it can't capture. Each one carries its
    // own fixed arguments, which command and words below repeat as the expected outcome and must
    // be kept in step with.
    int32_t (*call)(void* record);
    SentCommand command;
    std::vector<int32_t> words; // the parameter words it sends
    // How many of the nine reply header words reach the record, from offset 0. The read still
    // stages all nine.
    size_t header_words;
    // Size of the sample block that the read copies to offset 40 of the record. The record
    // therefore needs 40 + sample_bytes bytes, while the reply carries 36 + sample_bytes.
    size_t sample_bytes;
    bool pauses; // the 10 ms pause of a refused send and a short reply
    // Trace of an accepted reply of 36 + sample_bytes bytes.
    std::vector<std::string> accepted_trace;
    // Send line for Status_Comm 65535, Status_General 2, l_SendResult 1, Received_Data_Size 0xFFFFFFFF.
    const char* refused_send_line;
};

// Compared as one whole trace piece, so the line break and the run of spaces are part of the
// expectation.
const char* const kScopePause = "ReadResultsScope GetMeasBoardResult\n         Tempo 10ms";

// The call passes 0x153 but the command is expected to carry 0x53, so only the low byte is sent.
// No parameter words means a data size of 0, and the trace shows 2036 received bytes: 36 of header
// and 2000 of samples.
const BlockOp kScopeOp{"scope",
                       [](void* r) { return call_read_scope(kBoard, r, 0x153, 60000, 9); },
                       {1, 0x53, 0xAA, 60000, 0},
                       {},
                       9,
                       2000,
                       true,
                       {"Kalvesta : ReadResultsScope\n",
                        "ReadResultsScope SendMeasBoardCmd \nStatus_Comm : 0 Status_General : 0\n l_SendResult: 1\n"
                        "Received_Data_Size : 2036\n",
                        "ReadResultsScope GetMeasBoardResult\n         Status_Comm : 0 l_GetResult: 1\n"},
                       "ReadResultsScope SendMeasBoardCmd \nStatus_Comm : 65535 Status_General : 2\n l_SendResult: 1\n"
                       "Received_Data_Size : -1\n"};

// One parameter word of four bytes gives the 4 at the end of the command. The word is negative, so
// the payload check also covers the sign.
const BlockOp kBufferOp{
    "buffer",
    [](void* r) {
        const int32_t words[] = {-2};
        return call_read_buffer(kBoard, r, 85, 20000, 1, words);
    },
    {1, 85, 0xAA, 20000, 4},
    {-2},
    1,
    2000,
    false,
    {"Kalvesta : ReadResultsBuffer \n",
     "ReadResultsBuffer SendMeasBoardCmd \n     Status_Comm : 0 l_SendResult: 1\nReceived_Data_Size : 2036\n",
     "ReadResultsBuffer GetMeasBoardResult \n   Status_Comm : 0 l_GetResult: 1\n"},
    "ReadResultsBuffer SendMeasBoardCmd \n     Status_Comm : 65535 l_SendResult: 1\nReceived_Data_Size : -1\n"};

// The only op here with a 4000-byte sample block, hence 4036 in its send line. The bytes of its
// parameter word all differ, so a wrong byte order in the payload would be seen.
const BlockOp kDataOp{
    "data",
    [](void* r) {
        const int32_t words[] = {0x01020304};
        return call_read_data(kBoard, r, 84, 60000, 1, words);
    },
    {1, 84, 0xAA, 60000, 4},
    {0x01020304},
    1,
    4000,
    false,
    {"Kalvesta : ReadResultsData \n",
     "ReadResultsData SendMeasBoardCmd \n     Status_Comm : 0 l_SendResult: 1\nReceived_Data_Size : 4036\n",
     "ReadResultsData GetMeasBoardResult \n   Status_Comm : 0 l_GetResult: 1\n"},
    "ReadResultsData SendMeasBoardCmd \n     Status_Comm : 65535 l_SendResult: 1\nReceived_Data_Size : -1\n"};

// This call takes nothing but the board and the record, so the command, the 5000 and the three
// header words expected here come from the read itself and not from an argument.
const BlockOp kDieselOp{
    "diesel",
    [](void* r) { return call_read_diesel(kBoard, r); },
    {1, 69, 0xAA, 5000, 0},
    {},
    3,
    2000,
    false,
    {"Kalvesta : ReadMeasureDiesel\n",
     "ReadMeasureDiesel SendMeasBoardCmd \n          Status_Comm : 0 l_SendResult: 1\nReceived_Data_Size : 2036\n",
     "ReadMeasureDiesel GetMeasBoardResult\n         Status_Comm : 0 l_GetResult: 1\n"},
    "ReadMeasureDiesel SendMeasBoardCmd \n          Status_Comm : 65535 l_SendResult: 1\nReceived_Data_Size : -1\n"};

const auto kAllOps = ::testing::Values(kScopeOp, kBufferOp, kDataOp, kDieselOp);

// Builds a reply as the driver would hand it over: the header words as bytes, then the data. With
// kHeader and 2000 data bytes it is 2036 bytes long; with empty data it is the 36-byte header
// alone.
std::vector<uint8_t> block_reply(const std::vector<uint8_t>& data, std::span<const int32_t> header = kHeader) {
    std::vector<uint8_t> reply = word_bytes(header);
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

class BlockReadTest : public CoreTest {
  protected:
    // A stage and staging words that earlier replies left, so that a test sees what a
    // read changes and what it keeps.
    static void fill_stage() {
        // The seed differs from those the tests give their replies, and the words from 1000
        // upwards match neither kHeader nor the parameter words, so any write by a read changes
        // something that can be noticed.
        const std::vector<uint8_t> earlier = pattern(kStageBytes, 77);
        std::copy(earlier.begin(), earlier.end(), g_context.sample_stage);
        for (int i = 0; i < kMaxWords; ++i) {
            g_context.staging_words[i] = 1000 + i;
        }
    }
    // The reply header is staged in the same first nine words that the parameter words went
    // through before the send, so after an accepted reply these hold the header.
    static std::vector<int32_t> staged_header() { return {g_context.staging_words, g_context.staging_words + 9}; }
    static std::vector<int32_t> header_words() { return {std::begin(kHeader), std::end(kHeader)}; }
    // Returns a copy, so a snapshot taken before a read is not changed by it.
    static std::vector<uint8_t> stage() { return {g_context.sample_stage, g_context.sample_stage + kStageBytes}; }
    static std::vector<int32_t> staging_words() {
        return {g_context.staging_words, g_context.staging_words + kMaxWords};
    }
};

class EveryBlockRead : public BlockReadTest, public ::testing::WithParamInterface<BlockOp> {};

class EveryBlockReadEntered : public BlockReadTest, public ::testing::WithParamInterface<std::tuple<BlockOp, Entry>> {};

// Runs each op on each entry path, so that the pause and trace settings are shown to change
// neither the record nor what is sent.
TEST_P(EveryBlockReadEntered, AcceptedReplyFillsHeaderWordsAndWholeSampleBlock) {
    const auto& [op, entry] = GetParam();
    enter(entry);
    const std::vector<uint8_t> data = pattern(op.sample_bytes, 3);
    push(Answer::with_reply(block_reply(data)));
    GuardedRecord record(40 + op.sample_bytes);
    RecordImage want = record.expected();
    // The image is prepared before the call and names only the bytes that may change. For the
    // diesel read that is bytes 0 to 11 (three words) and 40 to 2039; a write to bytes 12 to 39,
    // or past the end, fails the check.
    want.put(0, word_bytes(std::span(kHeader, op.header_words))).put(40, data);

    EXPECT_EQ(op.call(record.data()), 0);

    EXPECT_TRUE(record.holds(want));
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, kBoard);
    EXPECT_EQ(decode(sends[0]), op.command);
    // Without parameter words the driver must get a null pointer, not a pointer to an empty
    // payload.
    EXPECT_EQ(sends[0].pointer_null, op.words.empty() ? 1 : 0);
    EXPECT_EQ(sent_payload(), word_bytes(op.words));
    const auto fetches = driver_calls_of(FAKE_FETCH);
    ASSERT_EQ(fetches.size(), 1U);
    // The fetch asks for the header and the samples together, for example 4036 bytes for the data
    // read, in a single driver call.
    EXPECT_EQ(fetches[0].fetch_size, 36 + op.sample_bytes);
    EXPECT_EQ(staged_header(), header_words());
    EXPECT_EQ(slice(stage(), 0, op.sample_bytes), data);
    if (entry.delay_ms != 0) {
        ASSERT_EQ(rec().pauses.size(), 2U) << "the configured pause before the send and before the fetch, no other";
        EXPECT_EQ(rec().pauses[0].ms, 25U);
        // The number of driver calls made so far places each pause: 0 means before the send, 1
        // means between the send and the fetch.
        EXPECT_EQ(rec().pauses[0].driver_calls_before, 0U);
        EXPECT_EQ(rec().pauses[1].ms, 25U);
        EXPECT_EQ(rec().pauses[1].driver_calls_before, 1U);
    } else {
        EXPECT_TRUE(rec().pauses.empty());
    }
    EXPECT_EQ(rec().pieces, entry.traced ? op.accepted_trace : std::vector<std::string>{});
}

// "<op>_<entry>" for a case of an op on one entry path.
template <class Case> std::string op_and_entry(const ::testing::TestParamInfo<std::tuple<BlockOp, Case>>& row) {
    return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
}

INSTANTIATE_TEST_SUITE_P(Ops, EveryBlockReadEntered, ::testing::Combine(kAllOps, ::testing::ValuesIn(kEntries)),
                         op_and_entry<Entry>);

// A general status doesn't stop the fetch or the copy; it only turns the result into 254. A caller
// that gets 254 can therefore find its record overwritten.
TEST_P(EveryBlockRead, GeneralStatusStillFillsTheRecordButFails) {
    const BlockOp& op = GetParam();
    const std::vector<uint8_t> data = pattern(op.sample_bytes, 5);
    Answer answer = Answer::with_reply(block_reply(data));
    answer.general = 1;
    push(answer);
    GuardedRecord record(40 + op.sample_bytes);
    RecordImage want = record.expected();
    want.put(0, word_bytes(std::span(kHeader, op.header_words))).put(40, data);

    EXPECT_EQ(op.call(record.data()), 254);
    EXPECT_TRUE(record.holds(want));
}

TEST_P(EveryBlockRead, RefusalTraceShowsStatusUnsignedAndSizeSigned) {
    const BlockOp& op = GetParam();
    trace(true);
    Answer answer = Answer::status(65535, 2, 1);
    // Overrides the size the answer reports, so that the trace line has 4294967295 to print and
    // shows it as -1, whereas the status stays 65535.
    answer.size = 0xFFFFFFFFU;
    push(answer);
    GuardedRecord record(40 + op.sample_bytes);
    EXPECT_EQ(op.call(record.data()), 254);
    // The banner is the same whether the read succeeds or not, so it is taken from the accepted
    // trace. No fetch line follows, since a non-zero status ends the read after the send.
    std::vector<std::string> want{op.accepted_trace[0], op.refused_send_line};
    if (op.pauses) {
        want.emplace_back(kScopePause);
    }
    EXPECT_EQ(rec().pieces, want);
}

TEST_P(EveryBlockRead, FailedReplyBufferAllocationFetchesNothing) {
    const BlockOp& op = GetParam();
    // Refuses the reply buffer only. The command still goes out once, but nothing is fetched, and
    // the record keeps its contents.
    set_alloc_gate([](AllocSite site, size_t) { return site != AllocSite::reply; });
    push(Answer::with_reply(block_reply(pattern(op.sample_bytes))));
    GuardedRecord record(40 + op.sample_bytes);
    const RecordImage untouched = record.expected();
    EXPECT_EQ(op.call(record.data()), 254);
    EXPECT_TRUE(record.holds(untouched));
    EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 1U);
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
}

INSTANTIATE_TEST_SUITE_P(Ops, EveryBlockRead, kAllOps, ByName());

// A reply the read must not take: the record, the stage and the reply header staging stay
// as they were.
struct Refusal {
    const char* name;
    Answer answer;
    // The board status itself when only that is set, as 5 gives 5. A general status, a failed send
    // or fetch, or a short reply gives 254.
    int32_t result;
    bool fetched;
    // Whether the scope read makes its 10 ms pause for this case. The other three reads never
    // pause for a refusal, so the test combines this with BlockOp::pauses.
    bool scope_pauses;
};

// Takes the answer by value and returns the altered copy, so an otherwise acceptable reply can be
// given a bad fetch result inside the table; with_send does the same for the send.
Answer with_get(Answer a, uint8_t get) {
    a.get = get;
    return a;
}
Answer with_send(Answer a, uint8_t send) {
    a.send = send;
    return a;
}

// Only 1 counts as success from a send or a fetch, so both 0 and 2 are tried. The 35-byte reply is
// one byte short of the header, the longest that is still refused. A failed fetch doesn't pause
// the scope read, but a fetched reply that is too short does.
const Refusal kRefusals[] = {
    {"refused_send", with_send(Answer::with_reply(block_reply(pattern(100))), 0), 254, false, true},
    {"send_result_two", with_send(Answer::with_reply(block_reply(pattern(100))), 2), 254, false, true},
    {"board_status", Answer::status(5), 5, false, true},
    {"board_status_44_is_no_ready_block", Answer::status(44), 44, false, true},
    {"board_and_general_status", Answer::status(5, 2), 254, false, true},
    {"failed_fetch", with_get(Answer::with_reply(block_reply(pattern(100))), 0), 254, true, false},
    {"fetch_result_two", with_get(Answer::with_reply(block_reply(pattern(100))), 2), 254, true, false},
    {"reply_of_35_bytes", Answer::with_reply(pattern(35)), 254, true, true},
    {"empty_reply", Answer::with_reply({}), 254, true, true},
};

class BlockRefusal : public BlockReadTest, public ::testing::WithParamInterface<std::tuple<BlockOp, Refusal, Entry>> {};

TEST_P(BlockRefusal, LeavesRecordAndStageAndPausesOnlyInTheScopeRead) {
    const auto& [op, c, entry] = GetParam();
    enter(entry);
    // Must come before the snapshots below, which would otherwise record the stage as it was
    // before the filling.
    fill_stage();
    const std::vector<uint8_t> stage_before = stage();
    std::vector<int32_t> words_after = staging_words();
    // The parameter words are staged before the outcome of the send is known. For the buffer read,
    // word 0 becomes -2 and the words from 1001 on stay, which also proves that no reply header
    // was staged.
    std::copy(op.words.begin(), op.words.end(), words_after.begin()); // parameter staging still happens
    push(c.answer);
    GuardedRecord record(40 + op.sample_bytes);
    const RecordImage untouched = record.expected();

    EXPECT_EQ(op.call(record.data()), c.result);

    EXPECT_TRUE(record.holds(untouched));
    EXPECT_EQ(stage(), stage_before);
    EXPECT_EQ(staging_words(), words_after);
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), c.fetched ? 1U : 0U);

    const bool paused = op.pauses && c.scope_pauses;
    // The send, plus the fetch where there is one. It serves both as the position of the 10 ms
    // pause, which follows the last driver call, and as the number of trace lines after the
    // banner.
    const uint32_t calls = c.fetched ? 2U : 1U;
    std::vector<std::pair<uint32_t, uint32_t>> want_pauses;
    if (entry.delay_ms != 0) {
        want_pauses.emplace_back(25, 0);
        if (c.fetched) {
            want_pauses.emplace_back(25, 1);
        }
    }
    // Independent of the configured delay: on an entry without one, this is the only pause
    // expected.
    if (paused) {
        want_pauses.emplace_back(10, calls);
    }
    std::vector<std::pair<uint32_t, uint32_t>> pauses;
    for (const Pause& p : rec().pauses) {
        pauses.emplace_back(p.ms, p.driver_calls_before);
    }
    EXPECT_EQ(pauses, want_pauses);
    // Banner, send line, the fetch line when fetched, the pause line when paused.
    if (entry.traced) {
        // A scope read of a short reply gives 1 + 2 + 1 = 4 pieces; a buffer read with a refused
        // send gives 1 + 1 = 2.
        ASSERT_EQ(rec().pieces.size(), 1 + calls + (paused ? 1U : 0U));
        EXPECT_EQ(rec().pieces.back() == kScopePause, paused);
    } else {
        EXPECT_TRUE(rec().pieces.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockRefusal,
                         ::testing::Combine(kAllOps, ::testing::ValuesIn(kRefusals), ::testing::ValuesIn(kEntries)),
                         [](const ::testing::TestParamInfo<std::tuple<BlockOp, Refusal, Entry>>& row) {
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name + "_" +
                                    std::get<2>(row.param).name;
                         });

// The answers are used up in order: an accepted block, a 20-byte reply that is too short, and a
// board status of 3. Only the second pauses, because the third goes to the data read.
TEST_F(BlockReadTest, NothingIsTracedWhileTheTraceIsOff) {
    push(Answer::with_reply(block_reply(pattern(2000))));
    push(Answer::with_reply(pattern(20)));
    push(Answer::status(3));
    GuardedRecord record(40 + 4000);
    EXPECT_EQ(call_read_scope(kBoard, record.data(), 3, 5000, 2), 0);
    EXPECT_EQ(call_read_scope(kBoard, record.data(), 3, 5000, 2), 254);
    EXPECT_EQ(call_read_data(kBoard, record.data(), 84, 60000, 1, {}), 3);
    EXPECT_TRUE(rec().pieces.empty());
    ASSERT_EQ(rec().pauses.size(), 1U) << "the short reply's pause does not depend on the trace";
    EXPECT_EQ(rec().pauses[0].ms, 10U);
}

// With a count of 0 the first 40 bytes of the record must stay as they were, so the image has
// samples only.
TEST_F(BlockReadTest, HeaderWordCountZeroWritesOnlyTheSampleBlock) {
    const std::vector<uint8_t> data = pattern(2000, 9);
    push(Answer::with_reply(block_reply(data)));
    GuardedRecord record(2040);
    RecordImage want = record.expected();
    want.put(40, data);
    EXPECT_EQ(call_read_scope(kBoard, record.data(), 3, 5000, 0), 0);
    EXPECT_TRUE(record.holds(want));
    EXPECT_EQ(staged_header(), header_words()) << "the header is staged all the same";
}

// Ten words make a data size of 40. The nine header words of the reply then overwrite the first
// nine staged parameters, and the tenth, -19, is left in place.
TEST_F(BlockReadTest, TenParameterWordsAreStagedAndTheTenthOutlivesTheReplyHeader) {
    const int32_t words[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, -19};
    push(Answer::with_reply(block_reply(pattern(4000))));
    GuardedRecord record(4040);
    EXPECT_EQ(call_read_data(kBoard, record.data(), 84, 60000, 1, words), 0);
    EXPECT_EQ(decode(driver_calls_of(FAKE_SEND).at(0)).data_size, 40U);
    EXPECT_EQ(sent_payload(), word_bytes(words));
    EXPECT_EQ(staged_header(), header_words());
    EXPECT_EQ(g_context.staging_words[9], -19);
}

TEST_F(BlockReadTest, ParameterWordsNeedNoAllocation) {
    // Refuses the payload site, so a read that allocated a block there for its parameter words
    // would fail. Both reads must succeed and send their word unchanged.
    set_alloc_gate([](AllocSite site, size_t) { return site != AllocSite::payload; });
    const int32_t words[] = {7};
    push(Answer::with_reply(block_reply(pattern(2000))));
    push(Answer::with_reply(block_reply(pattern(4000))));
    GuardedRecord record(4040);
    EXPECT_EQ(call_read_buffer(kBoard, record.data(), 85, 20000, 1, words), 0);
    EXPECT_EQ(call_read_data(kBoard, record.data(), 84, 60000, 1, words), 0);
    EXPECT_EQ(sent_payload(0), word_bytes(words));
    EXPECT_EQ(sent_payload(1), word_bytes(words));
}

// ---- The stage's memory across calls --------------------------------------------------

TEST_F(BlockReadTest, FirstHeaderOnlyReplyAfterLoadGivesZeroSamples) {
    // A reply of exactly 36 bytes is long enough to be accepted. The record still gets its full
    // 2000 sample bytes from the stage, which are zero only if the stage is zero when the test
    // begins.
    push(Answer::with_reply(block_reply({})));
    GuardedRecord record(2040);
    RecordImage want = record.expected();
    want.put(0, word_bytes(kHeader)).put(40, std::vector<uint8_t>(2000, 0));
    EXPECT_EQ(call_read_scope(kBoard, record.data(), 3, 5000, 9), 0);
    EXPECT_TRUE(record.holds(want));
    EXPECT_TRUE(rec().pauses.empty());
}

// The stage is not cleared between reads and the whole block is copied out of it. After 2000 and
// then 200 bytes, the record holds the new samples at 40 to 239 and bytes 200 to 1999 of the first
// reply from 240 on. The second header differs to show that the header is always the latest one.
TEST_F(BlockReadTest, ShorterReplyShowsTheLongerOnesSamplesAfterItsOwn) {
    const std::vector<uint8_t> first = pattern(2000, 1);
    const std::vector<uint8_t> second = pattern(200, 60);
    const int32_t second_header[9] = {21, 22, 23, 24, 25, 26, 27, 28, 29};
    push(Answer::with_reply(block_reply(first)));
    push(Answer::with_reply(block_reply(second, second_header)));
    GuardedRecord record(2040);
    EXPECT_EQ(call_read_scope(kBoard, record.data(), 3, 5000, 9), 0);
    RecordImage want = record.expected();
    want.put(0, word_bytes(second_header)).put(40, second).put(240, slice(first, 200, 1800));

    EXPECT_EQ(call_read_scope(kBoard, record.data(), 3, 5000, 9), 0);
    EXPECT_TRUE(record.holds(want));
}

TEST_F(BlockReadTest, DataReadCopiesTheWholeStagePastAShortDataPart) {
    const std::vector<uint8_t> first = pattern(4000, 1);
    const std::vector<uint8_t> second = pattern(1000, 33);
    push(Answer::with_reply(block_reply(first)));
    push(Answer::with_reply(block_reply(second)));
    GuardedRecord record(4040);
    EXPECT_EQ(call_read_data(kBoard, record.data(), 84, 60000, 1, {}), 0);
    // Taken after the first read, so the header word, which is the same in both replies, is
    // already in the record and only the samples are put.
    RecordImage want = record.expected();
    want.put(40, second).put(1040, slice(first, 1000, 3000));

    EXPECT_EQ(call_read_data(kBoard, record.data(), 84, 60000, 1, {}), 0);
    EXPECT_TRUE(record.holds(want));
}

// Rolling and block reads share one stage. The 600 rolling bytes cover the start of block1, and
// the 100 bytes of block2 cover the start of those, so the last read shows three layers: block2 at
// 40, rolling bytes 100 to 599 at 140, and block1 from its byte 600 at 640.
TEST_F(BlockReadTest, RollingReplyBetweenBlockRepliesShowsThroughTheNextBlock) {
    const std::vector<uint8_t> block1 = pattern(2000, 1);
    const std::vector<uint8_t> rolling = pattern(600, 90);
    const std::vector<uint8_t> block2 = pattern(100, 180);
    push(Answer::with_reply(block_reply(block1)));
    std::vector<uint8_t> roll_reply = le_words({0, 0, 300, 0, 0, 0, 0, 0, 0}); // ISA: 300 samples
    roll_reply.insert(roll_reply.end(), rolling.begin(), rolling.end());
    push(Answer::with_reply(roll_reply));
    push(Answer::with_reply(block_reply(block2)));

    GuardedRecord block_record(2040);
    GuardedRecord roll_record(2040);
    EXPECT_EQ(call_read_scope(kBoard, block_record.data(), 3, 5000, 9), 0);
    EXPECT_EQ(call_roll_vx(kBoard, roll_record.data(), 62), 0);
    EXPECT_EQ(staged_header(), header_words()) << "rolling reads leave the staging words";
    RecordImage want = block_record.expected();
    want.put(40, block2).put(140, slice(rolling, 100, 500)).put(640, slice(block1, 600, 1400));

    EXPECT_EQ(call_read_scope(kBoard, block_record.data(), 3, 5000, 9), 0);
    EXPECT_TRUE(block_record.holds(want));
}

// The 4500 data bytes exceed the 4000-byte stage by 500. The data read returns the first 4000 and
// the scope read the first 2000, each without touching the guarded space behind its record.
TEST_F(BlockReadTest, DataPartBeyondTheStageIsDropped) {
    const std::vector<uint8_t> data = pattern(4500, 7);
    push(Answer::with_reply(block_reply(data)));
    push(Answer::with_reply(block_reply(data)));
    push(Answer::with_reply(block_reply({})));
    GuardedRecord big(4040);
    RecordImage want_big = big.expected();
    want_big.put(0, word_bytes(std::span(kHeader, 1))).put(40, slice(data, 0, 4000));
    GuardedRecord small(2040);
    RecordImage want_small = small.expected();
    want_small.put(0, word_bytes(std::span(kHeader, 2))).put(40, slice(data, 0, 2000));

    EXPECT_EQ(call_read_data(kBoard, big.data(), 84, 60000, 1, {}), 0);
    EXPECT_TRUE(big.holds(want_big));
    EXPECT_EQ(stage(), slice(data, 0, 4000));
    EXPECT_EQ(call_read_scope(kBoard, small.data(), 3, 5000, 2), 0);
    EXPECT_TRUE(small.holds(want_small));
    // The dropped tail did not wrap round into the stage either.
    EXPECT_EQ(call_read_data(kBoard, big.data(), 84, 60000, 1, {}), 0);
    EXPECT_TRUE(big.holds(want_big));
}

} // namespace
} // namespace kalvesta::testing
