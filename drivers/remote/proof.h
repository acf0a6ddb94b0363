// Proving a client's key without sending it: the server sends a fresh random nonce, the client
// answers with HMAC-SHA256 keyed by its token over the nonce and everything its hello says,
// and the server computes the same. A recorded hello is worth nothing on the next connection,
// and a hello whose name or resume fields were changed on the way no longer matches.
//
// The primitives (HMAC-SHA256, comparing in constant time, random bytes) come from the
// platform's library, one file each: proof_openssl.cpp (Linux), proof_bcrypt.cpp (Windows).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalvesta::remote {

inline constexpr size_t kNonceSize = 32;
inline constexpr size_t kResumeTokenSize = 16;
using Proof = std::array<uint8_t, 32>;

struct HelloFields {
    std::string client;
    uint64_t resume_session = 0; // 0: a new session
    std::array<uint8_t, kResumeTokenSize> resume_token{};
};

[[nodiscard]] Proof hello_proof(std::string_view token, std::span<const uint8_t> nonce, const HelloFields& hello);
// HMAC-SHA256 of message under key.
[[nodiscard]] Proof hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> message);
// In time that does not depend on where the two differ (their sizes aside).
[[nodiscard]] bool same_bytes(std::span<const uint8_t> given, std::span<const uint8_t> expected);
// Bytes from the system's cryptographic generator; false when it could not give them.
[[nodiscard]] bool random_bytes(std::span<uint8_t> out);
// Starts the platform's library now. An object that lives until the process exits and uses the
// library from its destructor is made after this: exit runs clean-ups in the reverse order of
// their registration, so the library's own (OpenSSL's, registered when it starts) comes after
// that destructor instead of before it. False when the library could not start.
bool start_crypto();

} // namespace kalvesta::remote
