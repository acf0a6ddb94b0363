/*
 * Puts certificate fingerprints into one text form and sets up both ends of a TLS connection
 * around them. The server loads its certificate and key, and the client compares the certificate
 * it is shown with the pinned text. As that is a plain string comparison, both sides have to come
 * in the same form.
 */
#include "tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

#include <boost/asio/ssl/verify_context.hpp>

#include "recording.h"

namespace kalvesta::remote {
namespace {

std::string fingerprint_of(X509* certificate) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned size = 0;
    if (certificate == nullptr || X509_digest(certificate, EVP_sha256(), digest.data(), &size) != 1) {
        return "";
    }
    return "sha256:" + drivers::to_hex(digest.data(), size);
}

} // namespace

// Reads the first certificate in the file, which in a chain file is the server's own, the one a
// client checks at depth 0.
std::string certificate_fingerprint(const std::string& certificate_file) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(certificate_file.c_str(), "r"), &std::fclose);
    if (!file) {
        return "";
    }
    const std::unique_ptr<X509, void (*)(X509*)> certificate(PEM_read_X509(file.get(), nullptr, nullptr, nullptr),
                                                             &X509_free);
    return fingerprint_of(certificate.get());
}

// "SHA256 Fingerprint=AB:CD:..." becomes "sha256:abcd...". One prefix at most is removed, and a
// space or other stray character gives an empty text.
std::string normal_fingerprint(const std::string& text) {
    std::string digits;
    std::string rest = text;
    for (const char* prefix : {"sha256:", "SHA256:", "sha256 Fingerprint=", "SHA256 Fingerprint="}) {
        if (rest.rfind(prefix, 0) == 0) {
            rest = rest.substr(std::string(prefix).size());
            break;
        }
    }
    for (const char c : rest) {
        if (c == ':') {
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            return "";
        }
        digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digits.size() == 64 ? "sha256:" + digits : "";
}

std::string server_context(boost::asio::ssl::context& context, const std::string& certificate_file,
                           const std::string& key_file) {
    boost::system::error_code error;
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    if (context.use_certificate_chain_file(certificate_file, error); error) {
        return certificate_file + ": " + error.message();
    }
    // The certificate is loaded first so that OpenSSL can refuse a key of the same type that does
    // not belong to it.
    if (context.use_private_key_file(key_file, boost::asio::ssl::context::pem, error); error) {
        return key_file + ": " + error.message();
    }
    return "";
}

// fingerprint must already be in normal_fingerprint's form: upper case or colons would match no
// server.
void client_context(boost::asio::ssl::context& context, const std::string& fingerprint) {
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    context.set_verify_mode(boost::asio::ssl::verify_peer);
    // The chain is not judged (the certificate is usually its own signer); the server's own
    // certificate, at depth 0, must be the pinned one.
    context.set_verify_callback([fingerprint](bool, boost::asio::ssl::verify_context& verify) {
        X509_STORE_CTX* store = verify.native_handle();
        // Depths above 0 are the issuers; true lets the verification go on to the server's
        // certificate.
        if (X509_STORE_CTX_get_error_depth(store) > 0) {
            return true;
        }
        return fingerprint_of(X509_STORE_CTX_get_current_cert(store)) == fingerprint;
    });
}

} // namespace kalvesta::remote
