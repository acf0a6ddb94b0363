// libFuzzer target over the remote boards' frame decoder (drivers/remote/frame.cpp) and the
// bodies it carries, which a board server reads from any client that reaches its port and a
// network driver reads from its server. The input is one WebSocket message.
// Checked: a frame that decodes encodes back to the same bytes and never holds a body over the
// limit; a body that decodes as its call's request, reply or session message encodes back to
// the same bytes, so that no two messages mean the same and nothing is dropped unread.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "driver_messages.h"
#include "frame.h"
#include "session_messages.h"

namespace {

void expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

bool same(std::span<const uint8_t> a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

using namespace kalvesta::remote;

void check_body(const Frame& frame) {
    const auto body = frame.body;
    if (is_driver_call(frame.header.call)) {
        const DriverCall call = driver_call(frame.header.call);
        if (const auto request = decode_request(call, body)) {
            expect(same(body, encode_request(*request)), "a request encodes back to its bytes");
            expect(!request->payload ||
                       request->payload->size() == request->command.value_or(kalvesta::MeasBoardCmd{}).DataSize,
                   "a payload holds its command's DataSize");
            // The same bytes read as the reply to that request.
            if (const auto reply = decode_reply(*request, body)) {
                expect(same(body, encode_reply(*request, *reply)), "a reply encodes back to its bytes");
                expect(reply->bytes.empty() || reply->bytes.size() == request->size,
                       "a fetch's reply holds the bytes asked for");
            }
        }
        return;
    }
    switch (frame.header.call) {
    case FrameCall::Hello:
        if (const auto hello = decode_hello(body)) {
            expect(same(body, encode_hello(*hello)), "a hello encodes back to its bytes");
        }
        break;
    case FrameCall::Welcome:
        if (const auto welcome = decode_welcome(body)) {
            expect(same(body, encode_welcome(*welcome)), "a welcome encodes back to its bytes");
        }
        break;
    case FrameCall::Acquire:
        if (const auto acquire = decode_acquire(body)) {
            expect(same(body, encode_acquire(*acquire)), "an acquire encodes back to its bytes");
        }
        break;
    default: expect(reason_of(body).size() <= kMostReason, "a reason within its limit"); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> message(data, size);
    const Decoded decoded = decode_frame(message);
    expect(decoded.frame.has_value() != !decoded.error.empty(), "a frame or a reason, never both");
    if (!decoded.frame) {
        return 0;
    }
    const Frame& frame = *decoded.frame;
    expect(frame.body.size() == frame.header.length && frame.header.length <= kMostBody, "the body is its length");
    expect(same(message, encode_frame(frame.header, frame.body)), "a frame encodes back to its bytes");
    check_body(frame);
    return 0;
}
