// The primitives through Windows' own BCrypt (bcrypt.dll, in every Windows since Vista): Debian
// ships no OpenSSL for mingw, and the system's library leaves nothing to ship or keep up to
// date beside the program.
#include <windows.h>

#include <bcrypt.h>

#include "proof.h"

namespace kalvesta::remote {

namespace {

// The HMAC-SHA256 provider, opened once: a provider's handle may be shared by threads.
BCRYPT_ALG_HANDLE hmac_provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0) {
            return BCRYPT_ALG_HANDLE{};
        }
        return opened;
    }();
    return provider;
}

} // namespace

Proof hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    // A failure (none is documented for these arguments) leaves a proof of zeros, which no
    // peer's matches.
    Proof proof{};
    BCRYPT_HASH_HANDLE hash = nullptr;
    const BCRYPT_ALG_HANDLE provider = hmac_provider();
    if (provider == nullptr || BCryptCreateHash(provider, &hash, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                                static_cast<ULONG>(key.size()), 0) != 0) {
        return proof;
    }
    Proof made{};
    if (BCryptHashData(hash, const_cast<PUCHAR>(message.data()), static_cast<ULONG>(message.size()), 0) == 0 &&
        BCryptFinishHash(hash, made.data(), static_cast<ULONG>(made.size()), 0) == 0) {
        proof = made;
    }
    BCryptDestroyHash(hash);
    return proof;
}

bool same_bytes(std::span<const uint8_t> given, std::span<const uint8_t> expected) {
    if (given.size() != expected.size()) {
        return false;
    }
    // Every byte is looked at, whatever differs first; volatile keeps the compiler from
    // stopping early.
    volatile uint8_t differ = 0;
    for (size_t i = 0; i < given.size(); ++i) {
        differ = static_cast<uint8_t>(differ | (given[i] ^ expected[i]));
    }
    return differ == 0;
}

bool random_bytes(std::span<uint8_t> out) {
    return BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

// The provider opens on first use and is never closed: nothing runs at exit.
bool start_crypto() { return true; }

} // namespace kalvesta::remote
