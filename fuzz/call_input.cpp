#include "call_input.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "fake_driver.h"
#include "live_blocks.h"

namespace kalvesta::fuzzing {
namespace {

using kalvesta::cli::ArgKind;
using kalvesta::cli::ArgSpec;

constexpr uint8_t kUnwrittenByte = 0xA5;

// Channels: the two good ones first, then the ones a careless host passes.
constexpr std::array<uint32_t, 8> kChannels = {1, 2, 0, 3, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x101};
constexpr std::array<uint32_t, 8> kSelectors = {0, 1, 2, 3, 0xFFFFFFFF, 0x80000000, 0x100, 0x7FFFFFFF};

// Received_Data_Size: the edges of every header and sample block, sizes that wrap when
// something is added to them, and the allocation cap. Codes past the list read a 16-bit or
// 32-bit size from the input; the rest stand for themselves.
constexpr std::array<uint32_t, 18> kSizes = {0,    35,         36,         39,         40,        4036,
                                             4037, 2036,       2040,       4040,       4041,      1036,
                                             1040, 0xFFFFFFFF, 0x80000000, 0xFFFFFFFE, kAllocCap, kAllocCap + 1};
constexpr uint8_t kSize16 = kSizes.size();
constexpr uint8_t kSize32 = kSizes.size() + 1;

// Zero first, so that an all-zero answer is a good one.
constexpr std::array<uint8_t, 3> kDriverResults = {1, 0, 2};

uint32_t received_size(InputReader& in) noexcept {
    const uint8_t code = in.u8();
    if (code < kSizes.size()) {
        return kSizes[code];
    }
    if (code == kSize16) {
        return in.u16();
    }
    return code == kSize32 ? in.u32() : code;
}

uint16_t status_comm(InputReader& in) noexcept {
    const uint8_t code = in.u8();
    switch (code) {
    case 0: return 0;
    case 1: return 44; // the rolling reads' "ready"
    case kNullMark: return in.u16();
    default: return code;
    }
}

// 0 and anything unlisted: a well-behaved driver.
void read_misbehaviour(uint8_t code, DriverAnswer& a) noexcept {
    switch (code) {
    case 1: a.size_during_fetch = 0xFFFFFFFF; return;
    case 2: a.size_during_fetch = a.received_size + 4096; return;
    case 3: a.size_during_fetch = 1; return;
    case 4: a.overrun = 256; return;
    case 5: a.overrun = 1; return;
    case 6: a.nested = FAKE_NESTED_IN_SEND; return;
    case 7: a.nested = FAKE_NESTED_IN_FETCH; return;
    default: return;
    }
}

DriverAnswer read_answer(InputReader& in) {
    DriverAnswer a;
    const uint8_t send = in.u8();
    a.send_result = kDriverResults[(send & 0x7F) % kDriverResults.size()];
    a.leave_status = (send & 0x80) != 0;
    a.status_general = in.u16();
    a.status_comm = status_comm(in);
    a.received_size = received_size(in);
    const uint8_t get = in.u8();
    a.get_result = kDriverResults[(get & 0x0F) % kDriverResults.size()];
    read_misbehaviour(static_cast<uint8_t>(get >> 4), a);

    // Bit 15 of the length: the driver writes only the given bytes, not the whole reply.
    const uint16_t length = in.u16();
    const std::span<const uint8_t> given = in.bytes(length & 0x7FFF);
    const size_t room = std::min<size_t>(a.received_size, kAllocCap);
    a.reply.assign(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(std::min(given.size(), room)));
    if ((length & 0x8000) == 0) {
        a.reply.resize(room, 0);
    }
    return a;
}

uint8_t* add_buffer(PreparedCall& call, size_t size) {
    call.buffers.push_back(std::make_unique<uint8_t[]>(size));
    uint8_t* buffer = call.buffers.back().get();
    std::memset(buffer, kUnwrittenByte, size);
    return buffer;
}

size_t record_bytes(ArgKind kind) noexcept {
    switch (kind) {
    case ArgKind::block_record: return sizeof(KalvestaBlockRecord);
    case ArgKind::data_record: return sizeof(KalvestaDataRecord);
    case ArgKind::roll_record: return sizeof(KalvestaRollRecord);
    case ArgKind::roll_record_v1v2: return sizeof(KalvestaRollRecordV1V2);
    case ArgKind::serial_reply: return sizeof(uint8_t*);
    case ArgKind::serial_size:
    case ArgKind::driver_count: return sizeof(uint32_t);
    default: return 0;
    }
}

// Arguments whose buffer is as long as the board's reply, which is only known once the
// answer has been read.
bool reply_sized(ArgKind kind) noexcept { return kind == ArgKind::text_out || kind == ArgKind::bytes_out; }

struct ArgState {
    uint32_t byte_count = 0; // of the byte list read so far
    std::vector<size_t> reply_sized_slots;
};

// text_in:  a length byte (modulo 32) then the text, NUL added; kNullMark for null.
// bytes_in: a length byte then the bytes; kNullMark for null, then a 32-bit count.
// pointers: one byte, kNullMark for null. Board and byte count take no input.
void read_argument(InputReader& in, const ArgSpec& arg, size_t slot, PreparedCall& call, ArgState& state) {
    auto& number = call.frame.numbers[slot];
    auto& pointer = call.frame.pointers[slot];
    switch (arg.kind) {
    case ArgKind::board: number = kBoardHandle; return;
    case ArgKind::channel: number = kChannels[in.u8() % kChannels.size()]; return;
    case ArgKind::selector: number = kSelectors[in.u8() % kSelectors.size()]; return;
    case ArgKind::word:
    case ArgKind::uword: number = in.u32(); return;
    case ArgKind::byte_count: number = state.byte_count; return;
    case ArgKind::text_in: {
        const uint8_t length = in.u8();
        if (length == kNullMark) {
            return;
        }
        const std::span<const uint8_t> text = in.bytes(length % 32);
        uint8_t* buffer = add_buffer(call, text.size() + 1);
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        pointer = buffer;
        return;
    }
    case ArgKind::bytes_in: {
        const uint8_t length = in.u8();
        if (length == kNullMark) {
            state.byte_count = in.u32();
            return;
        }
        const std::span<const uint8_t> bytes = in.bytes(length);
        uint8_t* buffer = add_buffer(call, bytes.size());
        std::copy(bytes.begin(), bytes.end(), buffer);
        state.byte_count = static_cast<uint32_t>(bytes.size());
        pointer = buffer;
        return;
    }
    default: break;
    }

    // Everything else is memory the export writes into.
    if (in.u8() == kNullMark) {
        return;
    }
    if (reply_sized(arg.kind)) {
        state.reply_sized_slots.push_back(slot);
        return;
    }
    const size_t size = arg.kind == ArgKind::result_words ? arg.size * sizeof(int32_t) : record_bytes(arg.kind);
    pointer = add_buffer(call, size);
    if (arg.kind == ArgKind::roll_record) {
        call.roll_record = pointer;
    } else if (arg.kind == ArgKind::serial_reply) {
        call.serial_reply = static_cast<uint8_t**>(pointer);
    } else if (arg.kind == ArgKind::serial_size) {
        call.serial_size = static_cast<uint32_t*>(pointer);
    }
}

} // namespace

uint8_t InputReader::u8() noexcept { return offset_ < size_ ? data_[offset_++] : 0; }

uint16_t InputReader::u16() noexcept {
    const uint16_t low = u8();
    return static_cast<uint16_t>(low | u8() << 8);
}

uint32_t InputReader::u32() noexcept {
    const uint32_t low = u16();
    return low | static_cast<uint32_t>(u16()) << 16;
}

std::span<const uint8_t> InputReader::bytes(size_t count) noexcept {
    const size_t left = offset_ < size_ ? size_ - offset_ : 0;
    const std::span<const uint8_t> taken(data_ + offset_, std::min(count, left));
    offset_ += taken.size();
    return taken;
}

Prelude read_prelude(InputReader& in) noexcept {
    Prelude prelude;
    const uint8_t flags = in.u8();
    prelude.trace = (flags & 1) != 0;
    prelude.delay = (flags & 2) != 0;
    prelude.card = static_cast<CardKind>(in.u8() % 3);
    return prelude;
}

const char* card_kind_text(CardKind card) noexcept {
    switch (card) {
    case CardKind::usb: return "USB";
    case CardKind::usb_jov: return "USB_JOV";
    case CardKind::isa: break;
    }
    return "ISA";
}

PreparedCall read_call(InputReader& in) {
    PreparedCall call;
    const auto exports = kalvesta::cli::all_exports();
    call.index = in.u8() % exports.size();
    call.signature = &exports[call.index];
    ArgState state;
    for (size_t slot = 0; slot < call.signature->args.size(); ++slot) {
        read_argument(in, call.signature->args[slot], slot, call, state);
    }
    call.answer = read_answer(in);
    // The caller sizes these for the whole reply; an empty reply still gets its empty text.
    const size_t reply_room = std::min<size_t>(call.answer.announced(), kAllocCap);
    for (const size_t slot : state.reply_sized_slots) {
        const bool text = call.signature->args[slot].kind == ArgKind::text_out;
        call.frame.pointers[slot] = add_buffer(call, text ? std::max<size_t>(reply_room, 1) : reply_room);
    }
    return call;
}

} // namespace kalvesta::fuzzing
