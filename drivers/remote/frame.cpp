/*
 * Converts between whole messages and a header with its body, and supplies the reader and writer
 * for the fields inside a body. Multi-byte numbers pass through load_le and store_le, so the byte
 * order does not depend on the machine. A decoded body and the spans read from it point into the
 * caller's message, which must outlive them. Once a BodyReader has failed it stays failed and
 * yields zeros or empty values, so callers may read everything and ask done() last.
 */
#include "frame.h"

#include <algorithm>

namespace kalvesta::remote {
namespace {

// Starts at the last, most significant byte: 34 12 (hex) gives 0x12, then 0x1234. At most 8 bytes
// fit.
uint64_t load_le(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (size_t i = bytes.size(); i > 0; --i) {
        value = (value << 8) | bytes[i - 1];
    }
    return value;
}

void store_le(std::vector<uint8_t>& out, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A new flag must be added here too, or decode_frame refuses messages that carry it.
constexpr uint16_t kKnownFlags = kReply | kRefused;

} // namespace

// Two ranges are known, 1 to 7 and 16 to 25. A call added after WatchMissed needs the upper bound
// moved.
bool is_known_call(uint8_t call) {
    return (call >= static_cast<uint8_t>(FrameCall::LoadMeasDrivers) &&
            call <= static_cast<uint8_t>(FrameCall::GetMeasBoardResult)) ||
           (call >= static_cast<uint8_t>(FrameCall::Challenge) && call <= static_cast<uint8_t>(FrameCall::WatchMissed));
}

// Tests the upper bound only, relying on decode_frame having refused 0.
bool is_driver_call(FrameCall call) { return call <= FrameCall::GetMeasBoardResult; }

Decoded decode_frame(std::span<const uint8_t> message) {
    // Comes first because the fixed offsets read below all lie within these 24 bytes, and the
    // subtraction from the message's size must not wrap.
    if (message.size() < kHeaderSize) {
        return {std::nullopt, "a message shorter than a frame's header"};
    }
    FrameHeader header;
    header.version = message[0];
    if (header.version != kProtocolVersion) {
        return {std::nullopt,
                "protocol version " + std::to_string(header.version) + ", not " + std::to_string(kProtocolVersion)};
    }
    if (!is_known_call(message[1])) {
        return {std::nullopt, "unknown call " + std::to_string(message[1])};
    }
    header.call = static_cast<FrameCall>(message[1]);
    header.flags = static_cast<uint16_t>(load_le(message.subspan(2, 2)));
    if ((header.flags & ~kKnownFlags) != 0) {
        return {std::nullopt, "unknown flags"};
    }
    header.length = static_cast<uint32_t>(load_le(message.subspan(4, 4)));
    header.session = load_le(message.subspan(8, 8));
    header.request = load_le(message.subspan(16, 8));
    if (header.length > kMostBody) {
        return {std::nullopt, "a body larger than " + std::to_string(kMostBody) + " bytes"};
    }
    // A message of 37 bytes must state a length of 13; missing and surplus bytes are both refused.
    if (header.length != message.size() - kHeaderSize) {
        return {std::nullopt, "a length that is not the body's"};
    }
    return {Frame{header, message.subspan(kHeaderSize)}, ""};
}

// The length in the given header is ignored; the body's real size is written.
std::vector<uint8_t> encode_frame(FrameHeader header, std::span<const uint8_t> body) {
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + body.size());
    out.push_back(header.version);
    out.push_back(static_cast<uint8_t>(header.call));
    store_le(out, header.flags, 2);
    store_le(out, body.size(), 4);
    store_le(out, header.session, 8);
    store_le(out, header.request, 8);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

BodyWriter& BodyWriter::u8(uint8_t value) {
    data_.push_back(value);
    return *this;
}

BodyWriter& BodyWriter::u32(uint32_t value) {
    store_le(data_, value, 4);
    return *this;
}

BodyWriter& BodyWriter::u64(uint64_t value) {
    store_le(data_, value, 8);
    return *this;
}

BodyWriter& BodyWriter::bytes(std::span<const uint8_t> data) {
    data_.insert(data_.end(), data.begin(), data.end());
    return *this;
}

BodyWriter& BodyWriter::text(const std::string& value) {
    // The length has one byte, so a longer text is cut to its first 255 bytes.
    const size_t size = std::min<size_t>(value.size(), 255);
    u8(static_cast<uint8_t>(size));
    data_.insert(data_.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(size));
    return *this;
}

std::span<const uint8_t> BodyReader::bytes(size_t size) {
    // Compares with what remains, since at_ + size could overflow; at_ never passes the end, so
    // the subtraction cannot wrap. Asking for 0 bytes also returns an empty span, without failing.
    if (!ok_ || body_.size() - at_ < size) {
        ok_ = false;
        return {};
    }
    const auto out = body_.subspan(at_, size);
    at_ += size;
    return out;
}

uint8_t BodyReader::u8() {
    const auto b = bytes(1);
    // A 0 may be a real value or a failed read; only done() tells them apart.
    return b.empty() ? 0 : b[0];
}

uint32_t BodyReader::u32() {
    const auto b = bytes(4);
    return b.empty() ? 0 : static_cast<uint32_t>(load_le(b));
}

uint64_t BodyReader::u64() {
    const auto b = bytes(8);
    return b.empty() ? 0 : load_le(b);
}

bool BodyReader::flag() {
    const uint8_t value = u8();
    if (value > 1) {
        ok_ = false;
    }
    return value == 1;
}

std::string BodyReader::text() {
    // If the length byte is missing, u8() gives 0 and the text is empty, with the reader failed.
    const auto b = bytes(u8());
    return {b.begin(), b.end()};
}

std::span<const uint8_t> BodyReader::rest() { return bytes(body_.size() - std::min(at_, body_.size())); }

} // namespace kalvesta::remote
