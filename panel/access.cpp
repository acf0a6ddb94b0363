/*
 * Makes the panel's token and decides whether a request may go on. check_access runs three tests
 * in order, host, origin and token, and the first that fails gives the refusal. The origin test
 * builds on the host having passed, since it compares with that same text. The host helpers look
 * at the text only and resolve no names.
 */
#include "access.h"

#include <array>
#include <cctype>
#include <random>

namespace kalvesta::panel {
namespace {

bool is_ipv4_literal(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    // i may equal the size here so that a trailing dot is noticed: "1.2.3." starts a fourth part
    // with no digits and fails.
    while (i <= text.size()) {
        std::size_t digits = 0;
        unsigned value = 0;
        // Stopping at four digits keeps value at 9999 or less, so it cannot overflow, and still
        // lets the test below see a part that is too long.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0 && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return false;
        }
        ++parts;
        if (i == text.size()) {
            break;
        }
        if (text[i] != '.') {
            return false;
        }
        ++i;
    }
    return parts == 4;
}

bool is_ipv6_literal(std::string_view text) {
    // The shortest form is "[::]"; the contents are checked by character, not by grouping.
    if (text.size() < 4 || text.front() != '[' || text.back() != ']') {
        return false;
    }
    for (char c : text.substr(1, text.size() - 2)) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string make_token() {
    std::random_device source;
    std::string token;
    constexpr std::array<char, 16> digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = source();
        for (int nibble = 0; nibble < 8; ++nibble) {
            // Lowest nibble first, so 0x1234ABCD gives "dcba4321".
            token += digits[bits & 0xF];
            bits >>= 4;
        }
    }
    return token;
}

bool same_token(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size()) {
        return false;
    }
    unsigned difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // One differing bit at any position leaves difference nonzero, and the loop has no early
        // exit.
        difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

bool host_is_allowed(std::string_view host, std::uint16_t port) {
    const std::string suffix = ":" + std::to_string(port);
    // A host of only ":8080" is refused too, as no name would be left.
    if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) {
        return false;
    }
    const std::string_view name = host.substr(0, host.size() - suffix.size());
    return name == "localhost" || is_ipv4_literal(name) || is_ipv6_literal(name);
}

std::optional<Refusal> check_access(const RequestFacts& request, std::uint16_t port, std::string_view token) {
    if (!host_is_allowed(request.host, port)) {
        return Refusal{403, "Host must be the panel's address and port"};
    }
    // A browser's request from another page, or from an opaque origin ("null"), names it here.
    if (request.has_origin && request.origin != "http://" + std::string(request.host)) {
        return Refusal{403, "requests from another origin are refused"};
    }
    if (!same_token(request.token, token)) {
        return Refusal{403, "missing or wrong token"};
    }
    return std::nullopt;
}

} // namespace kalvesta::panel
