/*
 * Turns the hello, welcome and acquire messages into frame bodies and back. Each decoder reads the
 * fields in the order its encoder wrote them and asks done() once at the end, giving nothing when
 * the answer is no. A change to one side therefore needs the same change in the other.
 */
#include "session_messages.h"

#include <algorithm>

namespace kalvesta::remote {
namespace {

// An empty result leaves out as it was, so that a failed read never copies; the caller's done()
// decides about the body.
template <size_t N> void read_array(BodyReader& in, std::array<uint8_t, N>& out) {
    const auto bytes = in.bytes(N);
    if (!bytes.empty()) {
        std::copy(bytes.begin(), bytes.end(), out.begin());
    }
}

} // namespace

std::vector<uint8_t> encode_hello(const Hello& hello) {
    BodyWriter out;
    out.text(hello.fields.client).u64(hello.fields.resume_session).bytes(hello.fields.resume_token).bytes(hello.proof);
    return std::move(out.data());
}

std::optional<Hello> decode_hello(std::span<const uint8_t> body) {
    BodyReader in(body);
    Hello hello;
    hello.fields.client = in.text();
    hello.fields.resume_session = in.u64();
    read_array(in, hello.fields.resume_token);
    read_array(in, hello.proof);
    if (!in.done()) {
        return std::nullopt;
    }
    return hello;
}

std::vector<uint8_t> encode_welcome(const Welcome& welcome) {
    BodyWriter out;
    out.u64(welcome.session).bytes(welcome.resume_token).u32(welcome.lease_ms).u8(welcome.resumed ? 1 : 0);
    out.u8(welcome.board ? 1 : 0).u32(welcome.board.value_or(0));
    return std::move(out.data());
}

std::optional<Welcome> decode_welcome(std::span<const uint8_t> body) {
    BodyReader in(body);
    Welcome welcome;
    welcome.session = in.u64();
    read_array(in, welcome.resume_token);
    welcome.lease_ms = in.u32();
    welcome.resumed = in.flag();
    // The flag is needed because 0 is itself a board handle: flag 1 with 0 means board 0 is held,
    // flag 0 with 0 means none. Flag 0 with board 7 contradicts itself and is refused.
    const bool holds = in.flag();
    const uint32_t board = in.u32();
    if (holds) {
        welcome.board = board;
    } else if (board != 0) {
        in.fail();
    }
    if (!in.done()) {
        return std::nullopt;
    }
    return welcome;
}

std::vector<uint8_t> encode_acquire(const AcquireRequest& acquire) {
    BodyWriter out;
    out.u32(acquire.board).u32(acquire.wait_ms);
    return std::move(out.data());
}

std::optional<AcquireRequest> decode_acquire(std::span<const uint8_t> body) {
    BodyReader in(body);
    AcquireRequest acquire;
    acquire.board = in.u32();
    acquire.wait_ms = in.u32();
    if (!in.done()) {
        return std::nullopt;
    }
    return acquire;
}

// A longer body is cut, not refused: of 3000 bytes the first 1024 are kept.
std::string reason_of(std::span<const uint8_t> body) {
    const size_t size = std::min(body.size(), kMostReason);
    return {body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size)};
}

} // namespace kalvesta::remote
