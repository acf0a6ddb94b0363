// The serial pass-through: the commands that reach the driver, the host's reply pointer and
// size, and the lifecycle of the one reply buffer the library holds between calls. Runs
// under the leak checker, which fails the run should any path lose a buffer.
#include <array>

#include <gmock/gmock.h>

#include "kalvesta.h"
#include "support/core_fixture.h"
#include "support/param_name.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Drives the serial exports against a fake driver and checks the bytes sent, the status returned,
// the trace text and the ownership of the reply. A test queues the driver's answer, calls the
// export, then reads back the recorded calls and trace pieces. A receive is a send followed by a
// fetch, and its buffer stays in g_context.last_uart_reply until the next receive or a close
// releases it. The two helpers put a reply into that state and read it back, so tests about
// release or survival start with receive_good.
class SerialTest : public CoreTest {
  protected:
    // A receive the board answers with these bytes; the reply is then held by the library.
    static uint8_t* receive_good(const std::vector<uint8_t>& bytes, uint16_t comm = 0) {
        push(Answer::with_reply(bytes, comm));
        uint8_t* reply = nullptr;
        uint32_t size = 0;
        // The board's status is returned as it is, so a nonzero comm such as 2 still comes with a
        // reply.
        EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), comm);
        EXPECT_EQ(size, bytes.size());
        return reply;
    }
    // Copies the bytes out of the held buffer. A reply of at least this size must be held, since
    // neither the pointer nor the length is checked here.
    static std::vector<uint8_t> held(uint32_t size) {
        return {g_context.last_uart_reply, g_context.last_uart_reply + size};
    }
};

TEST_F(SerialTest, OpenSendsTheSettingWordLeastSignificantByteFirst) {
    trace(true);
    push(Answer::status(5));
    EXPECT_EQ(_OPEN_UART_COM(4, 258), 5);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, 4U);
    // The last member is the payload size: 4 bytes for one setting word.
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, 100, 0xAA, 10000, 4}));
    // 258 is 0x00000102, so the low byte 0x02 goes first, then 0x01 and two zeros.
    EXPECT_EQ(sent_payload(), (std::vector<uint8_t>{0x02, 0x01, 0x00, 0x00}));
    EXPECT_EQ(g_context.staging_words[0], 0) << "the setting word is not staged";
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
    EXPECT_THAT(rec().pieces,
                ElementsAre("--------Kalvesta : OPEN_UART_COM-------- \n", "Status_Comm : 5 l_SendResult = 1\n"));

    // A negative setting goes out as its two's complement: -2 is 0xFFFFFFFE, sent as FE FF FF FF.
    // No answer is queued here, and the fake then reports success.
    EXPECT_EQ(_OPEN_UART_COM(4, -2), 0);
    EXPECT_EQ(sent_payload(1), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST_F(SerialTest, SendPassesTheBytesUnchanged) {
    trace(true);
    const std::vector<uint8_t> bytes = pattern(9);
    EXPECT_EQ(_SEND_UART_COM(2, bytes.data(), 9), 0);
    // A length of zero with a valid pointer is still an exchange: the command is sent with no
    // data.
    EXPECT_EQ(_SEND_UART_COM(2, bytes.data(), 0), 0);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 2U);
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, 101, 0xAA, 10000, 9}));
    EXPECT_EQ(sent_payload(), bytes);
    EXPECT_EQ(decode(sends[1]).data_size, 0U);
    EXPECT_THAT(rec().pieces,
                ElementsAre("--------Kalvesta : SEND_UART_COM-------- \n", "Status_Comm : 0 l_SendResult = 1\n",
                            "--------Kalvesta : SEND_UART_COM-------- \n", "Status_Comm : 0 l_SendResult = 1\n"));
}

// A null pointer is refused before the driver is reached, yet the trace still gets its heading and
// a status line, with both values at 0.
TEST_F(SerialTest, SendWithoutBytesIsAFailedExchangeWithNoSend) {
    trace(true);
    EXPECT_EQ(_SEND_UART_COM(2, nullptr, 3), 254);
    EXPECT_TRUE(driver_calls().empty());
    EXPECT_THAT(rec().pieces,
                ElementsAre("--------Kalvesta : SEND_UART_COM-------- \n", "Status_Comm : 0 l_SendResult = 0\n"));
}

// One driver answer to a send, with the return value and trace line it must lead to.
struct SendCase {
    const char* name;
    // What the driver's send call returns; zero means refused, and any other value counts as sent.
    uint8_t send;
    // Nonzero turns the result into 254, whatever the board status is.
    uint16_t general;
    uint16_t comm;
    int32_t result;
    const char* line;
};

class SerialSendStatus : public SerialTest, public ::testing::WithParamInterface<SendCase> {};

// Open and send judge and trace their send the same way.
TEST_P(SerialSendStatus, ResultAndStatusLine) {
    const SendCase& c = GetParam();
    trace(true);
    const uint8_t byte = 0x55;
    // The arguments run comm, general, send, the reverse of the members' order in SendCase.
    push(Answer::status(c.comm, c.general, c.send));
    EXPECT_EQ(_OPEN_UART_COM(1, 9600), c.result);
    push(Answer::status(c.comm, c.general, c.send));
    EXPECT_EQ(_SEND_UART_COM(1, &byte, 1), c.result);
    // Each export traces a heading and then a status line, so the lines to compare are pieces 1
    // and 3.
    EXPECT_EQ(rec().pieces.at(1), c.line);
    EXPECT_EQ(rec().pieces.at(3), c.line);
}

// The traced status and the result can differ. A general status of 2 puts 254 in both, but a
// refused send returns 254 while the line still shows the board's 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialSendStatus,
    ::testing::Values(SendCase{"success", 1, 0, 0, 0, "Status_Comm : 0 l_SendResult = 1\n"},
                      SendCase{"board_status", 1, 0, 5, 5, "Status_Comm : 5 l_SendResult = 1\n"},
                      SendCase{"general_status", 1, 2, 5, 254, "Status_Comm : 254 l_SendResult = 1\n"},
                      SendCase{"refused_send", 0, 0, 5, 254, "Status_Comm : 5 l_SendResult = 0\n"},
                      SendCase{"any_nonzero_send_result", 2, 0, 7, 7, "Status_Comm : 7 l_SendResult = 2\n"}),
    ByName());

TEST_F(SerialTest, ReceiveHandsOutALibraryOwnedCopyOfTheReply) {
    trace(true);
    const std::vector<uint8_t> bytes = pattern(12);
    // Board status 1 is returned to the caller and does not hold back the reply.
    push(Answer::with_reply(bytes, 1));
    uint8_t* reply = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(_RECEIVE_UART_COM(3, &reply, &size), 1);

    const auto calls = driver_calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(decode(calls[0]), (SentCommand{0, 102, 0xAA, 10000, 0}));
    // The receive command carries no payload, so the driver is given a null data pointer.
    EXPECT_EQ(calls[0].pointer_null, 1);
    EXPECT_EQ(calls[1].kind, FAKE_FETCH);
    EXPECT_EQ(calls[1].board, 3U);
    // The fetch asks for exactly the size that the answer to the send announced.
    EXPECT_EQ(calls[1].fetch_size, 12U);

    // An assertion, not an expectation, because the pointer is read through below.
    ASSERT_NE(reply, nullptr);
    // The host gets the library's own buffer, not a second copy, so a later receive or close ends
    // the pointer's validity.
    EXPECT_EQ(reply, g_context.last_uart_reply);
    EXPECT_EQ(size, 12U);
    EXPECT_THAT(std::vector<uint8_t>(reply, reply + size), ElementsAreArray(bytes));
    EXPECT_THAT(
        rec().pieces,
        ElementsAre(
            "--------Kalvesta : RECEIVE_UART_COM-------- \n",
            "SendMeasBoardCmd \nStatus_Comm : 1 Status_General : 0\n l_SendResult: 1\nReceived_Data_Size : 12\n",
            "GetMeasBoardResult\n         Status_Comm : 1 l_GetResult: 1\n"));
}

// Zero bytes must still yield a non-null pointer, because a null one is how the failure cases
// report that no reply came.
TEST_F(SerialTest, EmptyReplyStillGivesAPointer) {
    uint8_t* reply = receive_good({});
    EXPECT_NE(reply, nullptr) << "a received reply is told by its pointer";
    EXPECT_EQ(reply, g_context.last_uart_reply);
}

struct ReceiveCase {
    const char* name;
    Answer answer;
    int32_t result;
    // Whether the exchange got past its send and tried the fetch.
    bool fetched;
    // The size is written before the fetch, so a failed fetch still leaves the announced size in
    // the host's variable.
    bool size_written;
};

class SerialReceiveFailure : public SerialTest, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(SerialReceiveFailure, NoReplyIsHandedOut) {
    const ReceiveCase& c = GetParam();
    // Gives the failing call an earlier reply to release; without it the null check on the held
    // pointer would prove nothing.
    receive_good(pattern(4));
    push(c.answer);
    uint8_t marker = 0;
    uint8_t* reply = &marker;
    // 77 and the marker's address are values the library would not produce, so an untouched
    // variable can be told from a written one.
    uint32_t size = 77;
    EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), c.result);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(g_context.last_uart_reply, nullptr) << "the previous reply is released whatever the outcome";
    EXPECT_EQ(size, c.size_written ? c.answer.size : 77U);
    // The successful receive above made one fetch itself, so a failing case that fetches gives 2
    // and one that does not gives 1.
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), c.fetched ? 2U : 1U);
}

// Starts from a good six-byte reply and overrides the send, fetch and general results. For a
// receive, both send and fetch must return exactly 1; a 2, which open and send accept, is a
// failure here.
Answer reply_of(uint8_t send, uint8_t get, uint16_t general, uint16_t comm) {
    Answer a = Answer::with_reply(pattern(6), comm);
    a.send = send;
    a.get = get;
    a.general = general;
    return a;
}

// A failed send or fetch is a failed exchange (254), never the board's status.
INSTANTIATE_TEST_SUITE_P(Cases, SerialReceiveFailure,
                         ::testing::Values(ReceiveCase{"refused_send", reply_of(0, 1, 0, 0), 254, false, false},
                                           ReceiveCase{"send_not_exactly_one", reply_of(2, 1, 0, 3), 254, false, false},
                                           ReceiveCase{"general_status", reply_of(1, 1, 4, 0), 254, false, false},
                                           ReceiveCase{"failed_fetch", reply_of(1, 0, 0, 0), 254, true, true},
                                           ReceiveCase{"fetch_not_exactly_one", reply_of(1, 2, 0, 6), 254, true, true}),
                         ByName());

// 253 marks missing variables, as opposed to 254 for a failed exchange. The held reply is released
// even so, and whichever variable was given is handled on its own: the size stays 5, the reply
// pointer becomes null.
TEST_F(SerialTest, ReceiveWithNullVariablesReleasesTheHeldReplyAndExchangesNothing) {
    trace(true);
    receive_good(pattern(4));
    fake_reset();
    // Drops the trace of the successful receive, so that the front piece checked at the end is the
    // heading of the refused call.
    rec().clear();
    uint32_t size = 5;
    EXPECT_EQ(_RECEIVE_UART_COM(1, nullptr, &size), 253);
    EXPECT_EQ(g_context.last_uart_reply, nullptr);
    EXPECT_EQ(size, 5U);

    receive_good(pattern(4));
    fake_reset();
    uint8_t marker = 0;
    uint8_t* reply = &marker;
    EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, nullptr), 253);
    EXPECT_EQ(g_context.last_uart_reply, nullptr);
    EXPECT_EQ(reply, nullptr) << "the host's pointer never outlives the buffer it named";

    EXPECT_TRUE(driver_calls().empty());
    EXPECT_EQ(rec().pieces.front(), "--------Kalvesta : RECEIVE_UART_COM-------- \n");
}

// The two replies differ in length and content, so leftovers of the first would show in the
// comparison.
TEST_F(SerialTest, SecondReceiveReplacesTheFirstReply) {
    receive_good(pattern(4, 10));
    uint8_t* second = receive_good(pattern(3, 20), 2);
    EXPECT_EQ(g_context.last_uart_reply, second);
    EXPECT_EQ(held(3), pattern(3, 20));
}

// Runs the other exports, closing the board and cleaning up included, between two looks at the
// held reply. Both address and bytes are compared: an unchanged pointer alone would not reveal an
// overwritten buffer.
TEST_F(SerialTest, HeldReplyOutlivesEveryOtherExport) {
    receive_good(pattern(5, 30));
    const uint8_t* before = g_context.last_uart_reply;
    char text[16];
    uint8_t bytes[4] = {};
    EXPECT_EQ(_OPEN_UART_COM(1, 0), 0);
    EXPECT_EQ(_SEND_UART_COM(1, bytes, 4), 0);
    (void)_INFO_BOOT(1, text);
    (void)_READ_EEPROM(1, bytes, 0, 0);
    (void)_WRITE_EEPROM(1, bytes, 4);
    (void)_AUTOTEST_RAM(1, nullptr, bytes);
    EXPECT_EQ(_CLOSEBOARD(), 0);
    EXPECT_EQ(_CLEANUPMEAS(), 0);
    EXPECT_EQ(g_context.last_uart_reply, before);
    EXPECT_EQ(held(5), pattern(5, 30));
}

TEST_F(SerialTest, CloseReleasesTheHeldReplyWhateverItsExchangeGives) {
    trace(true);
    receive_good(pattern(4));
    fake_reset();
    // The third argument is the send result, so this close is refused by the driver; the buffer
    // must be gone all the same.
    push(Answer::status(0, 0, 0));
    EXPECT_EQ(_CLOSE_UART_COM(8), 254);
    EXPECT_EQ(g_context.last_uart_reply, nullptr);
    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, 8U);
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, 103, 0xAA, 10000, 0}));
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());

    push(Answer::status(9));
    EXPECT_EQ(_CLOSE_UART_COM(8), 9) << "closing with nothing held";
    // Only the last four pieces belong to the second close. The 67 is hexadecimal for command 103,
    // the code checked above.
    EXPECT_THAT(std::vector<std::string>(rec().pieces.end() - 4, rec().pieces.end()),
                ElementsAre("--------Kalvesta : CLOSE_UART_COM-------- \n", "Kalvesta : WriteCommand : ", "67 \n",
                            "Status_Comm : 9 l_SendResult = 1\n"));
}

TEST_F(SerialTest, ReceiveWithoutABufferForTheReplyFetchesNothing) {
    struct NoUartReply {
        // Refuses the reply buffer alone and lets other allocations through, so the failure can
        // only come from that one.
        static bool allow(AllocSite site, size_t) { return site != AllocSite::uart_reply; }
    };
    set_alloc_gate(&NoUartReply::allow);
    push(Answer::with_reply(pattern(4)));
    uint8_t* reply = nullptr;
    uint32_t size = 77;
    EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), 254);
    EXPECT_EQ(reply, nullptr);
    // Still 77: the buffer is obtained before the size is written, so this failure leaves the size
    // alone, unlike a failed fetch.
    EXPECT_EQ(size, 77U);
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
}

TEST_F(SerialTest, OverlongSendLineIsCutToItsBuffer) {
    trace(true);
    // The widest values the fields hold, to make the line as long as possible. A send result of
    // 255 is not 1, so the call ends with 254 and no fetch.
    Answer a = Answer::status(65535, 65535, 255);
    // The line prints the size as a signed number, so 0x80000000 appears as -2147483648, its
    // longest form.
    a.size = 0x80000000U;
    push(a);
    uint8_t* reply = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), 254);
    const std::string full =
        "SendMeasBoardCmd \nStatus_Comm : 65535 Status_General : 65535\n l_SendResult: 255\nReceived_Data_Size : "
        "-2147483648\n";
    // Makes sure the example really overflows. The full line has 113 characters; 99 and the
    // terminator fill the 100 bytes, so the text ends just after "Received_Data_Size ".
    ASSERT_GT(full.size(), 99U);
    EXPECT_EQ(rec().pieces.at(1), full.substr(0, 99)) << "cut, never written past its 100 bytes";
}

TEST_F(SerialTest, EveryDriverCallIsPaced) {
    delay(3);
    const uint8_t byte = 1;
    EXPECT_EQ(_OPEN_UART_COM(1, 0), 0);
    EXPECT_EQ(_SEND_UART_COM(1, &byte, 1), 0);
    receive_good(pattern(2));
    EXPECT_EQ(_CLOSE_UART_COM(1), 0);
    const auto calls = driver_calls();
    // Open, send and close make one call each and the receive makes two, its send and its fetch.
    ASSERT_EQ(calls.size(), 5U);
    ASSERT_EQ(rec().pauses.size(), calls.size());
    for (uint32_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(rec().pauses[i].ms, 3U);
        // Pause i must come when exactly i calls have been made. Together with the equal totals
        // this puts one pause before every call: two in a row before the first would record 0 and
        // 0.
        EXPECT_EQ(rec().pauses[i].driver_calls_before, i);
    }
}

} // namespace
} // namespace kalvesta::testing
