// A serial session through the shipping library: open, send, two receives and close, with
// the trace on. Run under the leak checker on Linux, so a reply buffer lost on the way fails it.
#include <gmock/gmock.h>

#include "support/blackbox.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Runs serial port sessions against the fake driver and checks return codes, reply buffers,
// payloads and the order of the trace. The library hands out the reply buffer through a pointer,
// and the tests never free it. Replies are pushed just before the receive that takes them.
class SerialBlackBox : public BlackBoxTest {};

TEST_F(SerialBlackBox, OpenSendReceiveClose) {
    start("ISA", true);
    // 258 is 0x0102, so the payload checked below is the four bytes 2, 1, 0, 0, lowest byte first.
    EXPECT_EQ(_OPEN_UART_COM(1, 258), 0);
    const uint8_t hello[] = {'h', 'i'};
    EXPECT_EQ(_SEND_UART_COM(1, hello, 2), 0);

    const std::vector<uint8_t> first = pattern(12);
    // The status 1 becomes the return value, and the reply is still delivered with it.
    push(Answer::with_reply(first, 1));
    uint8_t* reply = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), 1);
    ASSERT_NE(reply, nullptr);
    EXPECT_THAT(std::vector<uint8_t>(reply, reply + size), ElementsAreArray(first));

    Answer failed = Answer::with_reply(pattern(3));
    // The send succeeds and announces three bytes, then the fetch fails. The caller gets 254 and a
    // null pointer in place of the earlier reply, but the size stays at the announced 3.
    failed.get = 0;
    push(failed);
    EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), 254);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(size, 3U);

    // A failed receive must not spoil the next one. This reply is still held when the port is
    // closed.
    push(Answer::with_reply(pattern(2)));
    EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), 0);
    EXPECT_NE(reply, nullptr);
    EXPECT_EQ(_CLOSE_UART_COM(1), 0);

    EXPECT_EQ(sent_payload(0), (std::vector<uint8_t>{2, 1, 0, 0}));
    EXPECT_EQ(sent_payload(1), (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_THAT(
        take().pieces,
        ElementsAre(
            "--------Kalvesta : OPEN_UART_COM-------- \n", "Status_Comm : 0 l_SendResult = 1\n",
            "--------Kalvesta : SEND_UART_COM-------- \n", "Status_Comm : 0 l_SendResult = 1\n",
            "--------Kalvesta : RECEIVE_UART_COM-------- \n",
            "SendMeasBoardCmd \nStatus_Comm : 1 Status_General : 0\n l_SendResult: 1\nReceived_Data_Size : 12\n",
            "GetMeasBoardResult\n         Status_Comm : 1 l_GetResult: 1\n",
            "--------Kalvesta : RECEIVE_UART_COM-------- \n",
            "SendMeasBoardCmd \nStatus_Comm : 0 Status_General : 0\n l_SendResult: 1\nReceived_Data_Size : 3\n",
            "GetMeasBoardResult\n         Status_Comm : 0 l_GetResult: 0\n",
            "--------Kalvesta : RECEIVE_UART_COM-------- \n",
            "SendMeasBoardCmd \nStatus_Comm : 0 Status_General : 0\n l_SendResult: 1\nReceived_Data_Size : 2\n",
            "GetMeasBoardResult\n         Status_Comm : 0 l_GetResult: 1\n",
            "--------Kalvesta : CLOSE_UART_COM-------- \n", "Kalvesta : WriteCommand : ", "67 \n",
            "Status_Comm : 0 l_SendResult = 1\n"));
}

TEST_F(SerialBlackBox, ReplyLeftHeldAtTheEndIsReleasedByTheNextSession) {
    start();
    push(Answer::with_reply(pattern(8)));
    uint8_t* reply = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), 0);
    EXPECT_EQ(_CLOSEBOARD(), 0);
    EXPECT_EQ(_CLEANUPMEAS(), 0);
    // Byte 7 is the last of the eight, so reading it checks the far end of the buffer after both
    // the close and the cleanup.
    EXPECT_EQ(reply[7], pattern(8)[7]) << "the reply outlives the board's close";
    // With no place to store the pointer the call answers 253, and no reply is queued for it.
    EXPECT_EQ(_RECEIVE_UART_COM(1, nullptr, &size), 253);
}

} // namespace
} // namespace kalvesta::testing
