/*
 * Derives two values from the token and the nonce, the hello's proof and the connection's key, and
 * adds or checks the 32-byte seal after a frame. The two derivations start with different context
 * strings, so the proof that crosses the wire is not the key. Sealing and checking share one
 * helper, so both ends hash the same bytes.
 */
#include "seal.h"

#include "frame.h"

namespace kalvesta::remote {
namespace {

std::span<const uint8_t> text_bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The direction byte goes first, so a frame sealed for one direction fails the check when sent
// back in the other.
Proof seal_of(const SessionKey& key, Direction direction, std::span<const uint8_t> frame) {
    std::vector<uint8_t> message;
    message.reserve(1 + frame.size());
    message.push_back(static_cast<uint8_t>(direction));
    message.insert(message.end(), frame.begin(), frame.end());
    return hmac_sha256(key, message);
}

} // namespace

// Built on the one primitive, so that every platform's library proves the same way.
Proof hello_proof(std::string_view token, std::span<const uint8_t> nonce, const HelloFields& hello) {
    static constexpr std::string_view kContext = "kalvesta-remote hello 1";
    BodyWriter message;
    message.bytes(text_bytes(kContext));
    message.bytes(nonce).text(hello.client).u64(hello.resume_session).bytes(hello.resume_token);
    return hmac_sha256(text_bytes(token), message.data());
}

SessionKey connection_key(std::string_view token, std::span<const uint8_t> nonce, const std::string& client) {
    static constexpr std::string_view kContext = "kalvesta-remote connection key 1";
    BodyWriter message;
    message.bytes(text_bytes(kContext));
    message.bytes(nonce).text(client);
    return hmac_sha256(text_bytes(token), message.data());
}

std::vector<uint8_t> sealed(const SessionKey& key, Direction direction, std::vector<uint8_t> message) {
    const Proof seal = seal_of(key, direction, message);
    message.insert(message.end(), seal.begin(), seal.end());
    return message;
}

std::optional<std::span<const uint8_t>> unsealed(const SessionKey& key, Direction direction,
                                                 std::span<const uint8_t> message) {
    // Too short to hold a seal; without this the subtraction below would wrap around.
    if (message.size() < kSealSize) {
        return std::nullopt;
    }
    const auto frame = message.first(message.size() - kSealSize);
    if (!same_bytes(message.last(kSealSize), seal_of(key, direction, frame))) {
        return std::nullopt;
    }
    // A view into the caller's message, not a copy: it lasts only as long as those bytes.
    return frame;
}

} // namespace kalvesta::remote
