// The bodies of the seven driver calls: what a request carries of the host's arguments and
// blocks, and what a reply carries back. A request also carries what the host's count and
// status block held before the call, so that a driver which leaves them alone leaves the
// host's values as they were, as it would in process.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "driver_calls.h"
#include "frame.h"

namespace kalvesta::remote {

using drivers::DriverCall;

struct CallRequest {
    DriverCall call = DriverCall::LoadMeasDrivers;
    uint32_t board = 0; // initialise, reset, send, fetch
    // EnumMeasDrivers
    uint32_t first = 0;
    uint32_t second = 0;
    bool has_count = false;
    uint32_t count = 0;
    // SendMeasBoardCmd: each block is absent when the host passed a null pointer; the payload
    // is the command's DataSize bytes
    std::optional<MeasBoardCmd> command;
    std::optional<MeasBoardStatus> status;
    std::optional<std::vector<uint8_t>> payload;
    // GetMeasBoardResult
    uint32_t size = 0;
    bool has_buffer = false;
};

struct CallReply {
    uint8_t result = 0;
    uint32_t count = 0;         // EnumMeasDrivers, when the host gave a count
    MeasBoardStatus status{};   // SendMeasBoardCmd, when the host gave a status block
    std::vector<uint8_t> bytes; // GetMeasBoardResult: the reply, only when the fetch succeeded
};

[[nodiscard]] constexpr FrameCall frame_call(DriverCall call) {
    return static_cast<FrameCall>(static_cast<uint8_t>(call) + 1);
}
[[nodiscard]] constexpr DriverCall driver_call(FrameCall call) {
    return static_cast<DriverCall>(static_cast<uint8_t>(call) - 1);
}

// Whether the call names a board (and so needs the board's lease held for that board).
[[nodiscard]] bool names_board(DriverCall call);

[[nodiscard]] std::vector<uint8_t> encode_request(const CallRequest& request);
// Nothing when body is not a request of that call (a field missing, bytes over, a payload
// that is not the command's DataSize, a fetch larger than a body may be).
[[nodiscard]] std::optional<CallRequest> decode_request(DriverCall call, std::span<const uint8_t> body);

[[nodiscard]] std::vector<uint8_t> encode_reply(const CallRequest& request, const CallReply& reply);
// Nothing when body is not the reply to request.
[[nodiscard]] std::optional<CallReply> decode_reply(const CallRequest& request, std::span<const uint8_t> body);

} // namespace kalvesta::remote
