// The primitives through OpenSSL's libcrypto, which the Linux builds have anyway for TLS.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "proof.h"

namespace kalvesta::remote {

Proof hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    Proof proof{};
    unsigned size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), proof.data(), &size);
    return proof;
}

bool same_bytes(std::span<const uint8_t> given, std::span<const uint8_t> expected) {
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

bool random_bytes(std::span<uint8_t> out) { return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1; }

// OpenSSL registers its clean-up with atexit when it starts; TLS's is a part of that one. With no
// option OPENSSL_init_crypto does nothing at all: the configuration is what the first HMAC
// would load anyway.
bool start_crypto() { return OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1; }

} // namespace kalvesta::remote
