// The proof through OpenSSL's libcrypto, which the Linux builds have anyway for TLS.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "frame.h"
#include "proof.h"

namespace kalvesta::remote {

Proof hello_proof(std::string_view token, std::span<const uint8_t> nonce, const HelloFields& hello) {
    static constexpr std::string_view kContext = "kalvesta-remote hello 1";
    BodyWriter message;
    message.bytes({reinterpret_cast<const uint8_t*>(kContext.data()), kContext.size()});
    message.bytes(nonce).text(hello.client).u64(hello.resume_session).bytes(hello.resume_token);
    Proof proof{};
    unsigned size = 0;
    HMAC(EVP_sha256(), token.data(), static_cast<int>(token.size()), message.data().data(), message.data().size(),
         proof.data(), &size);
    return proof;
}

bool same_bytes(std::span<const uint8_t> given, std::span<const uint8_t> expected) {
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

bool random_bytes(std::span<uint8_t> out) { return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1; }

} // namespace kalvesta::remote
