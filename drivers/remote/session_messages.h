// The bodies of a session's own frames (FrameCall Challenge to Ping).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame.h"
#include "proof.h"

namespace kalvesta::remote {

struct Hello {
    HelloFields fields;
    Proof proof{};
};

struct Welcome {
    uint64_t session = 0;
    std::array<uint8_t, kResumeTokenSize> resume_token{};
    uint32_t lease_ms = 0;
    bool resumed = false;          // the session asked for was kept, with its lease
    std::optional<uint32_t> board; // the board the session holds
};

struct AcquireRequest {
    uint32_t board = 0;
    uint32_t wait_ms = 0;
};

[[nodiscard]] std::vector<uint8_t> encode_hello(const Hello& hello);
[[nodiscard]] std::optional<Hello> decode_hello(std::span<const uint8_t> body);
[[nodiscard]] std::vector<uint8_t> encode_welcome(const Welcome& welcome);
[[nodiscard]] std::optional<Welcome> decode_welcome(std::span<const uint8_t> body);
[[nodiscard]] std::vector<uint8_t> encode_acquire(const AcquireRequest& acquire);
[[nodiscard]] std::optional<AcquireRequest> decode_acquire(std::span<const uint8_t> body);

// A refusal's reason as the body carries it: UTF-8, at most kMostReason bytes.
inline constexpr size_t kMostReason = 1024;
[[nodiscard]] std::string reason_of(std::span<const uint8_t> body);

} // namespace kalvesta::remote
