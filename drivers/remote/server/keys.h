// The clients a server lets in: a JSON object of client name to token, in a file that only
// the server's account should read. The tokens never leave the file: a client proves its
// token (proof.h) and the server's messages and log name the client, never the token.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace kalvesta::remote {

struct Keys {
    std::map<std::string, std::string> tokens; // client name to token
    std::string error;                         // empty when the file was read whole
};

// A client name: 1 to 64 letters, digits, '.', '_' or '-' (it is logged and shown as it is).
[[nodiscard]] bool is_client_name(const std::string& name);
// A token: at least 32 and at most 128 printable ASCII characters, no blanks.
[[nodiscard]] bool is_token(const std::string& token);

[[nodiscard]] Keys read_keys(const std::filesystem::path& file);
// 256 random bits as 64 lower-case hexadecimal digits; empty when the system gave no bits.
[[nodiscard]] std::string new_token();
// Adds (or replaces) client's token in the file, which is created readable by its owner
// alone; empty, or why it failed.
[[nodiscard]] std::string store_key(const std::filesystem::path& file, const std::string& client,
                                    const std::string& token);

} // namespace kalvesta::remote
