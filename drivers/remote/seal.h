// Every message after the hello is sealed: an HMAC-SHA256 under a key of this connection alone
// follows the frame, over the direction and the whole frame (its header with the session and
// the request id, and its body). Without TLS (the Windows builds) this is what keeps a peer on
// the path from changing a call or a reply, or sending calls of its own: nothing unsealed is
// taken, a frame of one connection is worth nothing on another (the key comes from that
// connection's nonce), and a frame replayed on its own connection is refused, its request id
// not greater than the last. The seal authenticates; it does not hide the traffic.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "proof.h"

namespace kalvesta::remote {

inline constexpr size_t kSealSize = 32;
using SessionKey = std::array<uint8_t, 32>;

enum class Direction : uint8_t { ToServer = 1, ToClient = 2 };

// The key both ends derive from the token and this connection's nonce; it never crosses the
// wire, and differs from the hello's proof (which does).
[[nodiscard]] SessionKey connection_key(std::string_view token, std::span<const uint8_t> nonce,
                                        const std::string& client);
// The message with its seal after it.
[[nodiscard]] std::vector<uint8_t> sealed(const SessionKey& key, Direction direction, std::vector<uint8_t> message);
// The frame inside a sealed message; nothing when the seal is not this key's for this direction.
[[nodiscard]] std::optional<std::span<const uint8_t>> unsealed(const SessionKey& key, Direction direction,
                                                               std::span<const uint8_t> message);

} // namespace kalvesta::remote
