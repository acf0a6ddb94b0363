// The wire format: what the frame decoder takes and refuses, and that every driver call's
// request and reply carry exactly what the host gave and the driver answered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_messages.h"
#include "frame.h"
#include "proof.h"
#include "session_messages.h"
#include "support/param_name.h"

namespace kalvesta::remote {
namespace {

// Puts frames, driver calls and session messages through their encoders and decoders and checks
// that what comes back is what went in, then damages encoded bytes and expects a refusal.
// sample_frame is the sound message that the frame tests read or spoil. The driver call tests run
// a table of request and reply pairs, in which the reply is encoded and decoded with the request
// beside it, since its shape depends on what was asked. The proof tests vary one input at a time.
std::vector<uint8_t> sample_frame() {
    FrameHeader header;
    header.call = FrameCall::SendMeasBoardCmd;
    header.flags = kReply;
    header.session = 0x1122334455667788;
    header.request = 42;
    const std::vector<uint8_t> body{1, 2, 3};
    return encode_frame(header, body);
}

// Reads the encoded bytes directly before decoding them: an encoder and a decoder that were wrong
// in the same way would still agree with each other.
TEST(Frame, AnEncodedFrameDecodesToItsFields) {
    const auto message = sample_frame();
    ASSERT_EQ(message.size(), kHeaderSize + 3);
    // The header's layout, byte for byte: a peer in another language reads these offsets.
    EXPECT_EQ(std::vector<uint8_t>(message.begin(), message.begin() + 8),
              (std::vector<uint8_t>{2, 6, 1, 0, 3, 0, 0, 0}));
    // The session goes lowest byte first: 0x1122334455667788 begins with 0x88 at offset 8.
    EXPECT_EQ(message[8], 0x88);
    EXPECT_EQ(message[16], 42);
    const Decoded decoded = decode_frame(message);
    ASSERT_TRUE(decoded.frame) << decoded.error;
    EXPECT_EQ(decoded.frame->header.call, FrameCall::SendMeasBoardCmd);
    EXPECT_EQ(decoded.frame->header.flags, kReply);
    EXPECT_EQ(decoded.frame->header.session, 0x1122334455667788u);
    EXPECT_EQ(decoded.frame->header.request, 42u);
    EXPECT_EQ(std::vector<uint8_t>(decoded.frame->body.begin(), decoded.frame->body.end()),
              (std::vector<uint8_t>{1, 2, 3}));
}

struct BadFrame {
    std::string name;
    size_t at; // the byte changed (or the size the message is cut to, for "cut")
    int value; // -1: cut the message to `at` bytes
    std::string error;
};

// Each case spoils one thing in a fresh sample_frame, a single byte or the length of the message,
// so the reason given can only come from that change.
class FrameRefusal : public ::testing::TestWithParam<BadFrame> {};

TEST_P(FrameRefusal, IsRefusedWithItsReason) {
    auto message = sample_frame();
    if (GetParam().value < 0) {
        message.resize(GetParam().at);
    } else {
        message[GetParam().at] = static_cast<uint8_t>(GetParam().value);
    }
    const Decoded decoded = decode_frame(message);
    EXPECT_FALSE(decoded.frame);
    // Looks for part of the text only, so the full message may say more than the case lists.
    EXPECT_NE(decoded.error.find(GetParam().error), std::string::npos) << decoded.error;
}

// The sample's body is 3 bytes, so 4 or 2 in the lowest length byte disagrees with it. Setting
// byte 7, the highest, to 1 makes the length 0x01000003: that disagrees with the body as well, yet
// it has to be reported as over the limit. A cut to 23 bytes loses part of the header, while a cut
// to 25 keeps the header and leaves too short a body.
INSTANTIATE_TEST_SUITE_P(Cases, FrameRefusal,
                         ::testing::Values(BadFrame{"shorter_than_a_header", 23, -1, "shorter than a frame's header"},
                                           BadFrame{"empty", 0, -1, "shorter than a frame's header"},
                                           BadFrame{"another_version", 0, 1, "protocol version 1, not 2"},
                                           BadFrame{"a_call_between_the_ranges", 1, 8, "unknown call 8"},
                                           BadFrame{"a_call_past_the_end", 1, 26, "unknown call 26"},
                                           BadFrame{"call_zero", 1, 0, "unknown call 0"},
                                           BadFrame{"unknown_flags", 2, 4, "unknown flags"},
                                           BadFrame{"a_length_longer_than_the_body", 4, 4, "not the body's"},
                                           BadFrame{"a_length_shorter_than_the_body", 4, 2, "not the body's"},
                                           BadFrame{"a_length_over_the_limit", 7, 1, "larger than"},
                                           BadFrame{"the_body_cut", 25, -1, "not the body's"}),
                         kalvesta::testing::ByName());

CallReply answer(uint8_t result, uint32_t count = 0, MeasBoardStatus status = {}, std::vector<uint8_t> bytes = {}) {
    return CallReply{.result = result, .count = count, .status = status, .bytes = std::move(bytes)};
}

// The data size has to equal the payload's length in the request, or decode_request refuses the
// body.
MeasBoardCmd command(uint32_t data_size) { return MeasBoardCmd{1, 7, kMarker, 0, 2500, data_size}; }

struct CallCase {
    std::string name;
    CallRequest request;
    CallReply reply;
};

// Lets a request be built and filled within one expression, as the table of cases below needs.
// fill gets the request by reference, after its call is set; an empty lambda leaves everything
// else at its defaults.
CallRequest with(DriverCall call, auto fill) {
    CallRequest r;
    r.call = call;
    fill(r);
    return r;
}

class CallMessages : public ::testing::TestWithParam<CallCase> {};

// Fields that a call does not use are compared too: the decoder has to bring them back at the
// defaults they had in the request.
TEST_P(CallMessages, RequestAndReplyCarryEveryField) {
    const CallRequest& sent = GetParam().request;
    const auto request = decode_request(sent.call, encode_request(sent));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->board, sent.board);
    EXPECT_EQ(request->first, sent.first);
    EXPECT_EQ(request->second, sent.second);
    EXPECT_EQ(request->has_count, sent.has_count);
    EXPECT_EQ(request->count, sent.count);
    EXPECT_EQ(request->command.has_value(), sent.command.has_value());
    // The whole block is compared byte for byte, reserved byte included. A request without a
    // command has nothing to compare beyond its absence.
    if (sent.command) {
        EXPECT_EQ(std::memcmp(&*request->command, &*sent.command, sizeof(MeasBoardCmd)), 0);
    }
    EXPECT_EQ(request->status.has_value(), sent.status.has_value());
    EXPECT_EQ(request->payload, sent.payload);
    EXPECT_EQ(request->size, sent.size);
    EXPECT_EQ(request->has_buffer, sent.has_buffer);

    const CallReply& answered = GetParam().reply;
    // Both directions take the request that was sent: the reply alone does not tell which call it
    // answers or how many bytes were asked for.
    const auto reply = decode_reply(sent, encode_reply(sent, answered));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result, answered.result);
    // A count crosses the wire only in the reply to EnumMeasDrivers; for other calls the decoded
    // one is 0.
    EXPECT_EQ(reply->count, sent.call == DriverCall::EnumMeasDrivers ? answered.count : 0u);
    if (sent.call == DriverCall::SendMeasBoardCmd) {
        EXPECT_EQ(std::memcmp(&reply->status, &answered.status, sizeof(MeasBoardStatus)), 0);
    }
    // A failed fetch carries no bytes: none reaches the host.
    const bool carries = sent.call == DriverCall::GetMeasBoardResult && answered.result != 0 && sent.has_buffer;
    // Bytes are expected only from a fetch that succeeded and had a buffer. The failed fetch and
    // the fetch into no buffer both come back with an empty list.
    EXPECT_EQ(reply->bytes, carries ? answered.bytes : std::vector<uint8_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallMessages,
    ::testing::Values(CallCase{"load", with(DriverCall::LoadMeasDrivers, [](auto&) {}), answer(1)},
                      CallCase{"enumerate",
                               with(DriverCall::EnumMeasDrivers,
                                    [](CallRequest& r) {
                                        r.first = 7;
                                        // All 32 bits set, so a field carried in fewer bytes would
                                        // show.
                                        r.second = 0xFFFFFFFF;
                                        r.has_count = true;
                                        // Differs from the 2 in the reply, so a count taken from
                                        // the wrong side would be noticed.
                                        r.count = 99;
                                    }),
                               answer(1, 2)},
                      CallCase{"enumerate_without_a_count", with(DriverCall::EnumMeasDrivers, [](auto&) {}), answer(0)},
                      CallCase{"initialise", with(DriverCall::InitialiseMeasBoard, [](CallRequest& r) { r.board = 3; }),
                               answer(1)},
                      CallCase{"send_with_a_payload",
                               with(DriverCall::SendMeasBoardCmd,
                                    [](CallRequest& r) {
                                        r.board = 1;
                                        r.command = command(8);
                                        // The host's status and the answered one, {0, 3, 36},
                                        // share no value in the same place, so an echo of the
                                        // request can't pass for the reply.
                                        r.status = MeasBoardStatus{5, 6, 7};
                                        r.payload = std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
                                    }),
                               answer(1, 0, {0, 3, 36})},
                      CallCase{"send_of_null_blocks", with(DriverCall::SendMeasBoardCmd, [](auto&) {}), answer(0)},
                      CallCase{"send_with_an_empty_payload",
                               with(DriverCall::SendMeasBoardCmd,
                                    [](CallRequest& r) {
                                        // The command is there but announces no data, which has to
                                        // be told apart from the case above, where the host gave
                                        // no command at all.
                                        r.command = command(0);
                                        r.payload = std::vector<uint8_t>{};
                                    }),
                               answer(1)},
                      CallCase{"fetch",
                               with(DriverCall::GetMeasBoardResult,
                                    [](CallRequest& r) {
                                        // Matches the four bytes in the answer: a reply with fewer
                                        // than were asked for is refused.
                                        r.size = 4;
                                        r.has_buffer = true;
                                    }),
                               answer(1, 0, {}, {9, 8, 7, 6})},
                      CallCase{"failed_fetch",
                               with(DriverCall::GetMeasBoardResult,
                                    [](CallRequest& r) {
                                        r.size = 4;
                                        r.has_buffer = true;
                                    }),
                               answer(0)},
                      CallCase{"fetch_into_no_buffer",
                               with(DriverCall::GetMeasBoardResult, [](CallRequest& r) { r.size = 4; }), answer(1)}),
    kalvesta::testing::ByName());

TEST(CallMessages, ABodyThatIsNotItsCallsIsRefused) {
    CallRequest send;
    send.call = DriverCall::SendMeasBoardCmd;
    send.command = command(4);
    send.payload = std::vector<uint8_t>{1, 2, 3, 4};
    auto body = encode_request(send);
    // One byte too many and one too few around a data size of 4: the payload must end exactly
    // where the command says, and nothing may follow it.
    auto longer = body;
    longer.push_back(0);
    auto shorter = body;
    shorter.pop_back();
    EXPECT_FALSE(decode_request(DriverCall::SendMeasBoardCmd, longer)) << "a payload beyond DataSize";
    EXPECT_FALSE(decode_request(DriverCall::SendMeasBoardCmd, shorter)) << "a payload short of DataSize";
    EXPECT_FALSE(decode_request(DriverCall::InitialiseMeasBoard, body)) << "another call's body";

    // One message for one meaning (a fuzz finding): a block the host did not give is zeros,
    // and a flag is 0 or 1.
    CallRequest nulls;
    nulls.call = DriverCall::SendMeasBoardCmd;
    auto absent = encode_request(nulls);
    // Shows that the request without blocks is accepted as encoded, so each refusal below is down
    // to the one byte changed.
    ASSERT_TRUE(decode_request(DriverCall::SendMeasBoardCmd, absent));
    // Four bytes come first, then the flag for the command block at offset 4, so the block starts
    // at 5 and offset 13 falls inside it. The flag still says absent, and the stray 9 alone makes
    // the body invalid.
    absent[4 + 1 + 8] = 9; // inside the command block that is absent
    EXPECT_FALSE(decode_request(DriverCall::SendMeasBoardCmd, absent)) << "bytes in an absent block";
    // Encoded afresh because the earlier copy now holds the stray byte, which would be reason
    // enough for a refusal.
    auto flagged = encode_request(nulls);
    flagged[4] = 2;
    EXPECT_FALSE(decode_request(DriverCall::SendMeasBoardCmd, flagged)) << "a flag of 2";

    CallRequest fetch;
    fetch.call = DriverCall::GetMeasBoardResult;
    // The limit itself is already too much to ask for, not just sizes beyond it.
    fetch.size = kMostBody;
    EXPECT_FALSE(decode_request(DriverCall::GetMeasBoardResult, encode_request(fetch))) << "a fetch over the limit";
    fetch.size = 4;
    fetch.has_buffer = true;
    // The first byte is the result, 1 for success, which leaves three bytes of data where four
    // were asked for.
    const std::vector<uint8_t> three_bytes{1, 1, 2, 3};
    EXPECT_FALSE(decode_reply(fetch, three_bytes)) << "a reply short of the size asked for";
}

TEST(Proof, DependsOnTheTokenTheNonceAndEveryFieldOfTheHello) {
    const std::vector<uint8_t> nonce(kNonceSize, 7);
    HelloFields hello{"alice", 0, {}};
    const Proof proof = hello_proof("token-one", nonce, hello);
    // The same inputs must give the same proof each time, or the two ends could never agree. The
    // lines after it change one input each and expect a different proof.
    EXPECT_TRUE(same_bytes(proof, hello_proof("token-one", nonce, hello)));
    EXPECT_FALSE(same_bytes(proof, hello_proof("token-two", nonce, hello)));
    EXPECT_FALSE(same_bytes(proof, hello_proof("token-one", std::vector<uint8_t>(kNonceSize, 8), hello)));
    EXPECT_FALSE(same_bytes(proof, hello_proof("token-one", nonce, HelloFields{"alicf", 0, {}})));
    EXPECT_FALSE(same_bytes(proof, hello_proof("token-one", nonce, HelloFields{"alice", 1, {}})));
    HelloFields resumed = hello;
    // The last byte of the resume token, so a proof that covered only its beginning would be
    // caught.
    resumed.resume_token[15] = 1;
    EXPECT_FALSE(same_bytes(proof, hello_proof("token-one", nonce, resumed)));
    // Sizes have to be compared first: 31 bytes are fewer than a proof holds, and the answer must
    // be false.
    EXPECT_FALSE(same_bytes(std::vector<uint8_t>(31), proof)) << "sizes differ";
}

TEST(SessionMessages, HelloAndWelcomeKeepTheirFields) {
    Hello hello;
    hello.fields = {"bench-7", 0xABCDEF, {}};
    // The first byte of the token and, below, the last of the proof are set, so a shifted or
    // shortened copy would not compare equal.
    hello.fields.resume_token[0] = 9;
    hello.proof[31] = 4;
    const auto back = decode_hello(encode_hello(hello));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fields.client, "bench-7");
    EXPECT_EQ(back->fields.resume_session, 0xABCDEFu);
    EXPECT_EQ(back->fields.resume_token, hello.fields.resume_token);
    EXPECT_EQ(back->proof, hello.proof);
    auto body = encode_hello(hello);
    // A body one byte short is refused as a whole; no partly filled Hello comes back.
    body.pop_back();
    EXPECT_FALSE(decode_hello(body));

    // Board 0 is a real board, so the decoded message must keep it apart from no board at all.
    const Welcome welcome{.session = 5, .resume_token = {}, .lease_ms = 1000, .resumed = true, .board = 0};
    const auto kept = decode_welcome(encode_welcome(welcome));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->board, std::optional<uint32_t>(0));
    EXPECT_TRUE(kept->resumed);
    EXPECT_EQ(kept->lease_ms, 1000u);
}

} // namespace
} // namespace kalvesta::remote
