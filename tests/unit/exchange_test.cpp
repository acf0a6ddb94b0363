// WriteCommand and ReadResults: what reaches the driver, what lands in the caller's
// array, the result, the pauses and the trace.
#include <array>

#include <gmock/gmock.h>

#include "frame/result.h"
#include "support/core_fixture.h"
#include "support/param_name.h"
#include "support/transport_calls.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// These tests drive the two exchange routines against a fake driver and compare its call log with
// what the caller gets back. A test queues an Answer with push(), makes the call, then reads the
// driver calls, the payload, the pauses and the trace pieces. The answer has to be queued before
// the call that consumes it. The write path ends after the send, while the read path uses the
// status left by the send to decide whether to fetch. Most failures come back as 254, and a board
// status comes back as its own number.
class ExchangeTest : public CoreTest {};

TEST_F(ExchangeTest, WriteCommandBlockAndPayload) {
    const int32_t words[] = {1, -2, 0x7FFFFFFF, 4, 5, 6, 7, -8};
    // Two arguments change on the way out: the 7 arrives as 1, and code 0x170 keeps only its low
    // byte, 0x70. Eight words of four bytes give the payload size 32.
    EXPECT_EQ(call_write_command(0xCAFE, 7, 0x170, 10000, words), 0);

    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, 0xCAFEU);
    EXPECT_EQ(decode(sends[0]), (SentCommand{1, 0x70, 0xAA, 10000, 32}));
    EXPECT_EQ(sends[0].command[3], 0);
    EXPECT_EQ(sent_payload(), le_words({1, -2, 0x7FFFFFFF, 4, 5, 6, 7, -8}));
    EXPECT_THAT(std::vector<int32_t>(g_context.staging_words, g_context.staging_words + 8), ElementsAreArray(words));
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty()) << "WriteCommand never fetches";
}

TEST_F(ExchangeTest, WriteCommandWithoutWordsSendsNullPayloadAndSystemClass) {
    push(Answer::with_reply(pattern(40))); // announced bytes are never fetched
    EXPECT_EQ(call_write_command(1, 0, 103, 10000, {}), 0);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, 103, 0xAA, 10000, 0}));
    EXPECT_EQ(sends[0].pointer_null, 1);
    EXPECT_EQ(driver_calls().size(), 1U);
}

// A send result of 0 or a non-zero general status gives 254, whatever the board status is.
// Otherwise the board status itself is the result, so {1, 0, 5} gives 5 and {1, 3, 5} gives 254.
struct StatusCase {
    uint8_t send;
    uint16_t general;
    uint16_t comm;
    int32_t write_result;
};

class WriteCommandStatus : public ExchangeTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(WriteCommandStatus, ResultFollowsSendAndStatus) {
    const StatusCase c = GetParam();
    // Answer::status takes the board status first, then the general status, then the send result,
    // which is not the field order of StatusCase.
    push(Answer::status(c.comm, c.general, c.send));
    EXPECT_EQ(call_write_command(1, 1, 1, 5000, {}), c.write_result);
}

// The last row sends back 2 and still yields the board status 7: the write path takes a non-zero
// send result as sent, while the read path insists on exactly 1.
INSTANTIATE_TEST_SUITE_P(Cases, WriteCommandStatus,
                         ::testing::Values(StatusCase{1, 0, 0, 0}, StatusCase{1, 0, 5, 5}, StatusCase{1, 3, 0, 254},
                                           StatusCase{1, 3, 5, 254}, StatusCase{0, 0, 0, 254}, StatusCase{0, 0, 5, 254},
                                           StatusCase{2, 0, 7, 7}));

TEST_F(ExchangeTest, WriteCommandTrace) {
    trace(true);
    push(Answer::status(5));
    EXPECT_EQ(call_write_command(1, 1, 112, 5000, {}), 5);
    EXPECT_THAT(rec().pieces, ElementsAre("Kalvesta : WriteCommand : ", "70 \n", "Status_Comm : 5 l_SendResult = 1\n"));

    rec().clear();
    // The board status is 0 here, yet the trace shows 254: the line prints the computed result,
    // not the status the driver wrote.
    push(Answer::status(0, 9, 0));
    EXPECT_EQ(call_write_command(1, 1, 3, 5000, {}), 254);
    EXPECT_THAT(rec().pieces,
                ElementsAre("Kalvesta : WriteCommand : ", "03 \n", "Status_Comm : 254 l_SendResult = 0\n"));
}

// The code is traced in hexadecimal, two digits at least, letters in upper case.
TEST_F(ExchangeTest, WriteCommandTracesTheCodeInUpperCaseHex) {
    const std::pair<uint32_t, const char*> codes[] = {
        {0xAB, "AB \n"}, {0xFA, "FA \n"}, {0x0C, "0C \n"}, {0x9F, "9F \n"}, {0xFF, "FF \n"}};
    trace(true);
    for (const auto& [code, traced] : codes) {
        rec().clear();
        push(Answer::status(0));
        EXPECT_EQ(call_write_command(1, 1, code, 5000, {}), 0);
        EXPECT_THAT(rec().pieces,
                    ElementsAre("Kalvesta : WriteCommand : ", traced, "Status_Comm : 0 l_SendResult = 1\n"));
    }
}

// The copy is the smaller of the reply size and four times the result words. With 9 words the
// limit is 36 bytes, so a reply of 60 is cut to 36 and one of 20 is copied whole.
struct CopyCase {
    uint32_t result_words;
    uint32_t reply_size;
    size_t bytes_copied;
};

class ReadResultsCopy : public ExchangeTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(ReadResultsCopy, CopiesAtMostTheResultWords) {
    const CopyCase c = GetParam();
    std::array<uint8_t, 64> result{};
    // The array is larger than any expected copy, so bytes written past the limit would replace
    // the 0xEE filler and be caught.
    result.fill(0xEE);
    const std::vector<uint8_t> reply = pattern(c.reply_size);
    push(Answer::with_reply(reply));
    EXPECT_EQ(call_read_results(1, result.data(), 3, 10000, c.result_words, {}), 0);
    for (size_t i = 0; i < result.size(); ++i) {
        ASSERT_EQ(result[i], i < c.bytes_copied ? reply[i] : 0xEE) << "byte " << i;
    }
    const auto fetches = driver_calls_of(FAKE_FETCH);
    ASSERT_EQ(fetches.size(), 1U);
    // The fetch asks for the full announced size even when less is copied: 60 bytes are fetched
    // for a 36-byte result.
    EXPECT_EQ(fetches[0].fetch_size, c.reply_size);
    EXPECT_TRUE(rec().pauses.empty());
}

// A reply of 6 bytes is copied as 6, not rounded to whole words, and zero result words still fetch
// the reply but copy nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ReadResultsCopy,
                         ::testing::Values(CopyCase{9, 20, 20}, CopyCase{9, 36, 36}, CopyCase{9, 60, 36},
                                           CopyCase{1, 36, 4}, CopyCase{9, 6, 6}, CopyCase{0, 8, 0}));

TEST_F(ExchangeTest, ReadResultsSendsItsWordsAsMeasurementCommand) {
    int32_t result[9] = {};
    const int32_t words[] = {11, 22};
    EXPECT_EQ(call_read_results(3, result, 0x168, 5000, 9, words), 0);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(decode(sends[0]), (SentCommand{1, 0x68, 0xAA, 5000, 8}));
    EXPECT_EQ(sent_payload(), le_words({11, 22}));
    EXPECT_EQ(g_context.staging_words[0], 11);
    EXPECT_EQ(g_context.staging_words[1], 22);
}

// Separates three effects that do not go together: whether the driver was asked for the reply,
// whether the caller's array changed, and whether the 10 ms pause took place.
struct FailureCase {
    const char* name;
    Answer answer;
    int32_t result;
    bool fetched;
    bool copied;
    bool paused;
};

class ReadResultsFailure : public ExchangeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReadResultsFailure, ResultCopyAndPause) {
    const FailureCase& c = GetParam();
    std::array<uint8_t, 36> result{};
    result.fill(0xEE);
    push(c.answer);
    EXPECT_EQ(call_read_results(1, result.data(), 3, 10000, 9, {}), c.result);
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), c.fetched ? 1U : 0U);
    // A changed first byte stands for a copy, which works because the pattern's first byte differs
    // from the filler.
    EXPECT_EQ(result[0] != 0xEE, c.copied);
    // No delay is configured in these cases, so a recorded pause can only be the fixed 10 ms one.
    ASSERT_EQ(rec().pauses.size(), c.paused ? 1U : 0U);
    if (c.paused) {
        EXPECT_EQ(rec().pauses[0].ms, 10U);
    }
}

// The reply is announced and the fetch is made, but it returns 0, so the result is 254 and the
// caller's array stays untouched.
Answer failed_fetch() {
    Answer a = Answer::with_reply(pattern(36));
    a.get = 0;
    return a;
}
// A general status alone does not stop the fetch: the reply still reaches the caller, and only the
// result turns to 254.
Answer general_set() {
    Answer a = Answer::with_reply(pattern(36));
    a.general = 1;
    return a;
}
Answer refused_send_with_reply() {
    Answer a = Answer::with_reply(pattern(36));
    a.send = 0;
    return a;
}
// Differs from success only in the send result, to show that a 2 stops the read path before the
// fetch.
Answer send_two() {
    Answer a = Answer::with_reply(pattern(36));
    a.send = 2;
    return a;
}
Answer fetch_two() {
    Answer a = Answer::with_reply(pattern(36));
    a.get = 2;
    return a;
}
// A driver that keeps the status block's address and writes into it while the fetch runs:
// the reply is judged by the status the send left.
Answer status_rewritten_in_fetch(uint16_t general_at_send, uint16_t general, uint16_t comm) {
    Answer a = Answer::with_reply(pattern(36));
    a.general = general_at_send;
    a.status_during_fetch = true;
    a.general_during_fetch = general;
    a.comm_during_fetch = comm;
    return a;
}

// A send result other than 1 or a non-zero board status skips the fetch and pauses instead. An
// empty reply does both: the fetch is made, the result is 0, nothing is copied and the pause
// follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadResultsFailure,
    ::testing::Values(FailureCase{"refused_send", Answer::status(0, 0, 0), 254, false, false, true},
                      FailureCase{"refused_send_announcing_bytes", refused_send_with_reply(), 254, false, false, true},
                      FailureCase{"send_result_not_exactly_one", send_two(), 254, false, false, true},
                      FailureCase{"board_status", Answer::status(5), 5, false, false, true},
                      FailureCase{"general_and_board_status", Answer::status(5, 2), 254, false, false, true},
                      FailureCase{"general_status_still_copies", general_set(), 254, true, true, false},
                      FailureCase{"failed_fetch", failed_fetch(), 254, true, false, false},
                      FailureCase{"fetch_result_not_exactly_one", fetch_two(), 254, true, false, false},
                      FailureCase{"status_set_during_the_fetch", status_rewritten_in_fetch(0, 1, 5), 0, true, true,
                                  false},
                      FailureCase{"general_status_cleared_during_the_fetch", status_rewritten_in_fetch(1, 0, 0), 254,
                                  true, true, false},
                      FailureCase{"empty_reply", Answer::with_reply({}), 0, true, false, true}),
    ByName());

TEST_F(ExchangeTest, ReadResultsTraceOnSuccessAndOnRefusal) {
    trace(true);
    int32_t result[9];
    push(Answer::with_reply(pattern(12)));
    EXPECT_EQ(call_read_results(1, result, 3, 10000, 9, {}), 0);
    EXPECT_THAT(rec().pieces,
                ElementsAre("Kalvesta : ReadResults\n",
                            "ReadResults SendMeasBoardCmd \n          Status_Comm : 0 l_SendResult: 1\n"
                            "Received_Data_Size : 12\n",
                            "ReadResults GetMeasBoardResult \n         Status_Comm : 0 l_GetResult: 1\n"));

    rec().clear();
    // The largest 16-bit status must come back as 65535; a sign-extended value would be -1.
    push(Answer::status(65535, 0, 1));
    EXPECT_EQ(call_read_results(1, result, 3, 10000, 9, {}), 65535);
    EXPECT_THAT(rec().pieces,
                ElementsAre("Kalvesta : ReadResults\n",
                            "ReadResults SendMeasBoardCmd \n          Status_Comm : 65535 l_SendResult: 1\n"
                            "Received_Data_Size : 0\n",
                            "ReadResultsScope GetMeasBoardResult\n         Tempo 10ms"));
}

TEST_F(ExchangeTest, ReceivedSizeIsPrintedSigned) {
    trace(true);
    int32_t result[9];
    Answer a = Answer::status(3);
    // The board status 3 prevents the fetch, so this size is only printed and never used to
    // request a reply.
    a.size = 0xFFFFFFFFU;
    push(a);
    EXPECT_EQ(call_read_results(1, result, 3, 10000, 9, {}), 3);
    EXPECT_EQ(rec().pieces.at(1),
              "ReadResults SendMeasBoardCmd \n          Status_Comm : 3 l_SendResult: 1\nReceived_Data_Size : -1\n");
}

TEST_F(ExchangeTest, ConfiguredDelayPrecedesEverySendAndFetch) {
    delay(25);
    int32_t result[9];
    push(Answer::with_reply(pattern(8)));
    EXPECT_EQ(call_read_results(1, result, 3, 10000, 9, {}), 0);
    EXPECT_EQ(call_write_command(1, 1, 1, 10000, {}), 0);
    ASSERT_EQ(rec().pauses.size(), 3U);
    // Driver log: send, fetch, send. Each pause comes right before its call.
    EXPECT_EQ(rec().pauses[0].ms, 25U);
    // Counts the driver calls logged before the pause. The values 0, 1 and 2 place the pauses
    // before the send, the fetch and the second send.
    EXPECT_EQ(rec().pauses[0].driver_calls_before, 0U);
    EXPECT_EQ(rec().pauses[1].driver_calls_before, 1U);
    EXPECT_EQ(rec().pauses[2].driver_calls_before, 2U);
}

TEST_F(ExchangeTest, UnwrittenStatusBlockReadsAsZero) {
    Answer a = Answer::with_reply(pattern(8));
    // The driver accepts the send without writing the status block. The expected zero status and
    // zero fetch size hold only if the block is cleared before the send.
    a.leave_status = true;
    push(a);
    int32_t result[9];
    EXPECT_EQ(call_read_results(1, result, 3, 10000, 9, {}), 0);
    const auto fetches = driver_calls_of(FAKE_FETCH);
    ASSERT_EQ(fetches.size(), 1U);
    EXPECT_EQ(fetches[0].fetch_size, 0U);
}

// The gate is installed as the address of a static function, which carries no state, so the site
// to refuse is a static member. It keeps its value between tests, so each test sets it before
// installing the gate.
struct Gate {
    static inline AllocSite failing{};
    static bool allow(AllocSite site, size_t) { return site != failing; }
};

// The parameter words go out from the staging words themselves: no payload is allocated,
// so a refused payload allocation cannot stop a send.
TEST_F(ExchangeTest, ParameterWordsNeedNoAllocation) {
    const int32_t words[] = {1, 2};
    Gate::failing = AllocSite::payload;
    set_alloc_gate(&Gate::allow);
    EXPECT_EQ(call_write_command(1, 1, 1, 10000, words), 0);
    EXPECT_EQ(sent_payload(), le_words({1, 2}));
    EXPECT_EQ(live_blocks(), 0U);
}

TEST_F(ExchangeTest, FailedReplyAllocationIsAFailedExchange) {
    const int32_t words[] = {1, 2};
    std::array<uint8_t, 36> result{};
    result.fill(0xEE);

    Gate::failing = AllocSite::reply;
    set_alloc_gate(&Gate::allow);
    push(Answer::with_reply(pattern(36)));
    // The send has already gone out when the allocation is refused, because the reply size is
    // known only from the status the send leaves. The result is 254 and the array keeps its
    // filler.
    EXPECT_EQ(call_read_results(1, result.data(), 3, 10000, 9, words), 254);
    EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 1U);
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty()) << "no fetch without a reply buffer";
    EXPECT_EQ(result[0], 0xEE);
}

} // namespace
} // namespace kalvesta::testing
