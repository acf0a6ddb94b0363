// TLS for the remote boards (Linux, OpenSSL): the server's certificate and key, and the
// client's check of the server by the certificate's SHA-256 fingerprint, pinned in its
// settings, in place of a certificate authority: a bench PC has no name a public authority
// would vouch for, and a pinned fingerprint names exactly one server.
#pragma once

#include <string>

#include <boost/asio/ssl/context.hpp>

namespace kalvesta::remote {

// "sha256:" and 64 lower-case hexadecimal digits; empty when the file holds no certificate.
[[nodiscard]] std::string certificate_fingerprint(const std::string& certificate_file);
// A fingerprint as a person may copy it (with or without "sha256:", with colons, in either
// case) in the form certificate_fingerprint gives; empty when it is not one.
[[nodiscard]] std::string normal_fingerprint(const std::string& text);

// The server's context: TLS 1.2 or later, the certificate chain and key from PEM files. Empty,
// or why it failed.
[[nodiscard]] std::string server_context(boost::asio::ssl::context& context, const std::string& certificate_file,
                                         const std::string& key_file);
// The client's context: TLS 1.2 or later, the server accepted when its certificate has the
// pinned fingerprint, whatever signed it.
void client_context(boost::asio::ssl::context& context, const std::string& fingerprint);

} // namespace kalvesta::remote
