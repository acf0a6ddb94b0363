// Who may talk to the panel. It drives hardware, so every request must carry the token that
// was printed with the panel's address, name the panel by an address (never by a DNS name
// that could be rebound to it) and, when a browser says where it comes from, come from the
// panel's own page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalvesta::panel {

// 128 random bits as 32 lower-case hexadecimal digits.
[[nodiscard]] std::string make_token();

// Compares in time that does not depend on where the texts differ.
[[nodiscard]] bool same_token(std::string_view given, std::string_view expected);

struct RequestFacts {
    std::string_view host;   // the Host header, empty when missing
    std::string_view origin; // the Origin header, empty when missing
    bool has_origin = false;
    std::string_view token; // from the query or the X-Kalvesta-Token header, empty when missing
};

struct Refusal {
    unsigned status; // 400, 403
    std::string reason;
};

// Nothing when the request may go on.
[[nodiscard]] std::optional<Refusal> check_access(const RequestFacts& request, std::uint16_t port,
                                                  std::string_view token);

// Whether a Host header names an address literal or localhost, with this port.
[[nodiscard]] bool host_is_allowed(std::string_view host, std::uint16_t port);

} // namespace kalvesta::panel
