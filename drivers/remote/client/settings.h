// Where the network driver finds its server and its key: a JSON file, by default
// "kalvesta-remote.json" beside the host program, or the file KALVESTA_REMOTE_SETTINGS names;
// KALVESTA_REMOTE_SERVER, when set, names the server in place of the file's "server".
//   {"server": "192.0.2.10:7431", "client": "alice", "token": "...", "board": 0,
//    "wait_ms": 0, "timeout_ms": 5000, "fingerprint": "sha256:..."}
// The token is read from the file alone, never from the environment, which child processes
// and process listings show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kalvesta::remote {

inline constexpr const char* kSettingsVariable = "KALVESTA_REMOTE_SETTINGS";
inline constexpr const char* kServerVariable = "KALVESTA_REMOTE_SERVER";
inline constexpr const char* kSettingsFile = "kalvesta-remote.json";
inline constexpr uint16_t kDefaultPort = 7431;

struct ClientSettings {
    std::string host;
    std::string port;
    std::string client;
    std::string token;
    uint32_t board = 0;
    uint32_t wait_ms = 0;       // how long to wait for a board another client holds
    uint32_t timeout_ms = 5000; // for each call, beyond the command's own timeout
    std::string fingerprint;    // the server's certificate, pinned: TLS when set
    std::string error;          // empty when the settings are complete
};

// Reads the settings (file_beside_host: the default file's place).
[[nodiscard]] ClientSettings read_client_settings(const std::filesystem::path& file_beside_host);
// Reads the settings from this file alone, the environment aside (a program told the file,
// as kalvesta-panel --watch is).
[[nodiscard]] ClientSettings read_settings_file(const std::filesystem::path& file);

} // namespace kalvesta::remote
