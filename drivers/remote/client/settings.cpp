/*
 * Turns a JSON settings file, and for one of the two public readers two environment variables,
 * into a ClientSettings. Both readers end in read_settings, which alone opens the file and judges
 * its fields. Malformed JSON and wrongly typed fields are not thrown to the caller but told in the
 * error text, so that text has to be looked at first: the other fields may be partly filled by
 * then.
 */
#include "settings.h"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#if KALVESTA_REMOTE_TLS
#include "tls.h"
#endif

namespace kalvesta::remote {
namespace {

// An unset variable and one set to nothing both come back empty, so callers need a single test.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool split_server(const std::string& server, ClientSettings& settings) {
    const size_t colon = server.rfind(':');
    if (server.empty()) {
        return false;
    }
    if (colon == std::string::npos || server.find(':') != colon) {
        settings.host = server; // a name, an IPv4 address, or an IPv6 address without a port
        settings.port = std::to_string(kDefaultPort);
        return true;
    }
    settings.host = server.substr(0, colon);
    settings.port = server.substr(colon + 1);
    return !settings.host.empty() && !settings.port.empty() &&
           settings.port.find_first_not_of("0123456789") == std::string::npos;
}

ClientSettings read_settings(const std::filesystem::path& file, const std::string& server_over);

} // namespace

ClientSettings read_client_settings(const std::filesystem::path& file_beside_host) {
    const std::string named = variable(kSettingsVariable);
    return read_settings(named.empty() ? file_beside_host : std::filesystem::path(named), variable(kServerVariable));
}

ClientSettings read_settings_file(const std::filesystem::path& file) { return read_settings(file, ""); }

namespace {

ClientSettings read_settings(const std::filesystem::path& file, const std::string& server_over) {
    ClientSettings settings;
    std::ifstream in(file);
    // With exceptions off, a failed parse yields a discarded value, which is not an object, so
    // malformed and unreadable files share the branch below.
    const auto json = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!json.is_object()) {
        settings.error = file.string() + (in ? ": not a JSON object" : ": cannot be read");
        return settings;
    }
    // A missing key takes its default here, but a key of the wrong type throws.
    try {
        std::string server = json.value("server", std::string());
        if (!server_over.empty()) {
            server = server_over;
        }
        settings.client = json.value("client", std::string());
        settings.token = json.value("token", std::string());
        settings.board = json.value("board", 0U);
        settings.wait_ms = json.value("wait_ms", 0U);
        settings.timeout_ms = json.value("timeout_ms", 5000U);
        const std::string pinned = json.value("fingerprint", std::string());
#if KALVESTA_REMOTE_TLS
        // Text that is no fingerprint is expected to come back empty; comparing with pinned below
        // tells that from a file that pins nothing.
        settings.fingerprint = normal_fingerprint(pinned);
#else
        if (!pinned.empty()) {
            settings.error = file.string() + ": \"fingerprint\" asks for TLS, which this network driver (Windows) "
                                             "does not speak; its messages are sealed, not encrypted";
            return settings;
        }
#endif
        // This test also fills host and port, so it has to run before the settings can be used.
        if (!split_server(server, settings)) {
            settings.error = file.string() + ": \"server\" (or " + kServerVariable + ") names no HOST[:PORT]";
        } else if (!pinned.empty() && settings.fingerprint.empty()) {
            settings.error = file.string() + ": \"fingerprint\" is a certificate's SHA-256 (as the server prints it)";
        } else if (settings.client.empty() || settings.token.empty()) {
            settings.error = file.string() + ": \"client\" and \"token\" are needed";
        }
    } catch (const nlohmann::json::exception&) {
        settings.error = file.string() + ": \"board\", \"wait_ms\" and \"timeout_ms\" are numbers, the others texts";
    }
    return settings;
}

} // namespace
} // namespace kalvesta::remote
