/*
 * Writes and reads the bodies of the driver calls, field by field. Each encoder and its decoder
 * walk the same order of fields, so a change to one needs the same change in the other. The
 * decoders mostly read on without checking each field, because BodyReader remembers a failure and
 * done() reports it at the end. A reply names neither its call nor its size, so it can be read
 * only against the request it answers.
 */
#include "driver_messages.h"

#include <algorithm>
#include <cstring>

namespace kalvesta::remote {
namespace {

// A view of the block's own memory, which must outlive it; both peers therefore need the same
// layout for these structs.
template <typename Block> std::span<const uint8_t> block_bytes(const Block& block) {
    return {reinterpret_cast<const uint8_t*>(&block), sizeof block};
}

// When too few bytes remain, the block stays zero and the reader is left failed. The copy avoids
// reading a struct at an unaligned address.
template <typename Block> Block read_block(BodyReader& in) {
    Block block{};
    const auto bytes = in.bytes(sizeof block);
    if (!bytes.empty()) {
        std::memcpy(&block, bytes.data(), sizeof block);
    }
    return block;
}

// A block the host did not give is sent as zeros: one message for one meaning.
bool all_zero(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// Shared by encode_reply and decode_reply, so that both agree on whether bytes follow the result.
bool fetch_returns_bytes(const CallRequest& request, uint8_t result) { return result != 0 && request.has_buffer; }

} // namespace

bool names_board(DriverCall call) {
    return call == DriverCall::InitialiseMeasBoard || call == DriverCall::ResetMeasBoard ||
           call == DriverCall::SendMeasBoardCmd || call == DriverCall::GetMeasBoardResult;
}

std::vector<uint8_t> encode_request(const CallRequest& request) {
    BodyWriter out;
    switch (request.call) {
    case DriverCall::LoadMeasDrivers:
    case DriverCall::CleanupMeas: break;
    case DriverCall::EnumMeasDrivers:
        // The count is written even when absent, which keeps this body at 13 bytes (4 + 4 + 1 +
        // 4).
        out.u32(request.first).u32(request.second).u8(request.has_count ? 1 : 0).u32(request.count);
        break;
    case DriverCall::InitialiseMeasBoard:
    case DriverCall::ResetMeasBoard: out.u32(request.board); break;
    case DriverCall::SendMeasBoardCmd:
        out.u32(request.board);
        // The temporary block lives until the statement ends, long enough for bytes() to copy it.
        out.u8(request.command ? 1 : 0).bytes(block_bytes(request.command.value_or(MeasBoardCmd{})));
        out.u8(request.status ? 1 : 0).bytes(block_bytes(request.status.value_or(MeasBoardStatus{})));
        out.u8(request.payload ? 1 : 0);
        if (request.payload) {
            // No length is written: the receiver takes it from the command's DataSize, so the
            // payload must have exactly that size.
            out.bytes(*request.payload);
        }
        break;
    case DriverCall::GetMeasBoardResult: out.u32(request.board).u32(request.size).u8(request.has_buffer ? 1 : 0); break;
    }
    // data() returns a reference, so without the move the whole body would be copied.
    return std::move(out.data());
}

// A call outside the seven matches no case and is accepted only with an empty body.
std::optional<CallRequest> decode_request(DriverCall call, std::span<const uint8_t> body) {
    BodyReader in(body);
    CallRequest request;
    request.call = call;
    switch (call) {
    case DriverCall::LoadMeasDrivers:
    case DriverCall::CleanupMeas: break;
    case DriverCall::EnumMeasDrivers:
        request.first = in.u32();
        request.second = in.u32();
        request.has_count = in.flag();
        request.count = in.u32();
        if (!request.has_count && request.count != 0) {
            in.fail();
        }
        break;
    case DriverCall::InitialiseMeasBoard:
    case DriverCall::ResetMeasBoard: request.board = in.u32(); break;
    case DriverCall::SendMeasBoardCmd: {
        request.board = in.u32();
        const bool has_command = in.flag();
        const auto command = read_block<MeasBoardCmd>(in);
        const bool has_status = in.flag();
        const auto status = read_block<MeasBoardStatus>(in);
        if (has_command) {
            request.command = command;
        } else if (!all_zero(block_bytes(command))) {
            in.fail();
        }
        if (has_status) {
            request.status = status;
        } else if (!all_zero(block_bytes(status))) {
            in.fail();
        }
        if (in.flag()) {
            // Without a command the size is 0, and the payload is present but empty, which still
            // differs from a null pointer.
            const uint32_t size = has_command ? command.DataSize : 0;
            if (size > kMostBody) {
                return std::nullopt;
            }
            const auto payload = in.bytes(size);
            request.payload.emplace(payload.begin(), payload.end());
        }
        break;
    }
    case DriverCall::GetMeasBoardResult:
        request.board = in.u32();
        request.size = in.u32();
        request.has_buffer = in.flag();
        // Equality is refused too, because the reply puts a result byte before the data: a fetch
        // of 1,048,575 bytes makes a body of exactly kMostBody.
        if (request.size >= kMostBody) {
            return std::nullopt;
        }
        break;
    }
    if (!in.done()) {
        return std::nullopt;
    }
    return request;
}

std::vector<uint8_t> encode_reply(const CallRequest& request, const CallReply& reply) {
    BodyWriter out;
    out.u8(reply.result);
    switch (request.call) {
    case DriverCall::EnumMeasDrivers: out.u32(reply.count); break;
    case DriverCall::SendMeasBoardCmd: out.bytes(block_bytes(reply.status)); break;
    case DriverCall::GetMeasBoardResult:
        if (fetch_returns_bytes(request, reply.result)) {
            out.bytes(reply.bytes);
        }
        break;
    default: break;
    }
    return std::move(out.data());
}

// A successful fetch of 100 bytes into a buffer must have a body of 101, and a failed one a body
// of 1. The driver copies reply.bytes into the host's buffer by their own count, so this exact
// match keeps the copy within the size the host gave.
std::optional<CallReply> decode_reply(const CallRequest& request, std::span<const uint8_t> body) {
    BodyReader in(body);
    CallReply reply;
    reply.result = in.u8();
    switch (request.call) {
    case DriverCall::EnumMeasDrivers: reply.count = in.u32(); break;
    case DriverCall::SendMeasBoardCmd: reply.status = read_block<MeasBoardStatus>(in); break;
    case DriverCall::GetMeasBoardResult:
        if (fetch_returns_bytes(request, reply.result)) {
            const auto bytes = in.bytes(request.size);
            reply.bytes.assign(bytes.begin(), bytes.end());
        }
        break;
    default: break;
    }
    if (!in.done()) {
        return std::nullopt;
    }
    return reply;
}

} // namespace kalvesta::remote
