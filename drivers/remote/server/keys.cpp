/*
 * Reads, checks and writes the JSON file that maps client names to tokens. read_keys() takes the
 * whole file or nothing, with the reason in error. store_key() reads the file, sets one entry and
 * replaces the file through a second one beside it. new_token() makes a token of a length
 * is_token() accepts, or an empty string.
 */
#include "keys.h"

#include <array>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "proof.h"
#include "recording.h"

namespace kalvesta::remote {

bool is_client_name(const std::string& name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool is_token(const std::string& token) {
    if (token.size() < 32 || token.size() > 128) {
        return false;
    }
    for (const char c : token) {
        // Bytes above 127 fail either way: they are negative where char is signed, and past '~'
        // where it is unsigned.
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

Keys read_keys(const std::filesystem::path& file) {
    Keys keys;
    std::ifstream in(file);
    if (!in) {
        keys.error = file.string() + ": cannot be read";
        return keys;
    }
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails
    // the next test.
    const auto parsed = nlohmann::json::parse(in, nullptr, false);
    if (!parsed.is_object()) {
        keys.error = file.string() + ": not a JSON object of client names and tokens";
        return keys;
    }
    for (const auto& [name, token] : parsed.items()) {
        if (!is_client_name(name) || !token.is_string() || !is_token(token.get<std::string>())) {
            // The token is not repeated: the message may end up in a log.
            keys.error = file.string() + ": client \"" + drivers::printable(name) +
                         "\": a name is 1 to 64 of A-Z a-z 0-9 . _ -, a token 32 to 128 printable characters";
            // One bad entry voids the good ones before it too, so the caller never gets part of
            // the file.
            keys.tokens.clear();
            return keys;
        }
        keys.tokens[name] = token.get<std::string>();
    }
    return keys;
}

std::string new_token() {
    std::array<uint8_t, 32> bits{};
    if (!random_bytes(bits)) {
        return "";
    }
    return drivers::to_hex(bits.data(), bits.size());
}

// Neither argument is checked here: both must already pass is_client_name() and is_token(), or the
// next read_keys() refuses the whole file.
std::string store_key(const std::filesystem::path& file, const std::string& client, const std::string& token) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::object();
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        std::ifstream in(file);
        keys = nlohmann::ordered_json::parse(in, nullptr, false);
        if (!keys.is_object()) {
            return file.string() + ": not a JSON object of client names and tokens";
        }
    }
    keys[client] = token;
    // Written in full before the rename, so a failed write leaves the old keys in place; the inner
    // block closes the stream first.
    const std::filesystem::path written = file.string() + ".new";
    {
        std::ofstream out(written, std::ios::trunc);
        if (!out) {
            return written.string() + ": cannot be written";
        }
        std::filesystem::permissions(written, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     error);
        out << keys.dump(2) << "\n";
        if (!out.flush()) {
            return written.string() + ": cannot be written";
        }
    }
    std::filesystem::rename(written, file, error);
    return error ? file.string() + ": " + error.message() : "";
}

} // namespace kalvesta::remote
