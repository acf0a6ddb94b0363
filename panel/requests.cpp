/*
 * Turns the raw text of a request into checked values or a short reason for refusing it. A body
 * first becomes a JSON object, then its fields are checked one by one, and a scope capture is
 * finally measured against the longest time allowed. The channels are read before the words,
 * because the largest sample count depends on them. Nothing is kept between calls, and the split
 * target consists of views into the caller's text.
 */
#include "requests.h"

#include <algorithm>
#include <cctype>

#include "panel_limits.h"

namespace kalvesta::panel {
namespace {

// A blank body counts as an empty object, which leaves every default in place. The error is set
// only when nothing is returned.
std::optional<json> parse_object(std::string_view body, std::string& error) {
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return json::object();
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which is tested
    // next.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        error = "the body must be a JSON object";
        return std::nullopt;
    }
    return parsed;
}

// A whole number within [0, most], or the reason it is not.
std::optional<std::int32_t> bounded_word(const json& value, const char* field, std::int32_t most, std::string& error) {
    // The type is tested first because get would throw on a string. Fractions are refused, even
    // 1.0, and an unsigned number too large for 64 signed bits turns negative and is refused as
    // well.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > most) {
        error = std::string(field) + " must be a whole number from 0 to " + std::to_string(most);
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value.get<std::int64_t>());
}

// Reads period_us and samples into `words`; false with `error` set for any other field.
bool read_words(const json& body, Channels channels, const std::initializer_list<const char*>& others,
                CaptureWords& words, std::string& error) {
    for (const auto& item : body.items()) {
        const std::string& key = item.key();
        const json& value = item.value();
        if (key == "period_us") {
            const auto period = bounded_word(value, "period_us", most_period_us(), error);
            if (!period) {
                return false;
            }
            words.period_us = *period;
        } else if (key == "samples") {
            // The limit depends on the channels, so the caller must have settled them before this
            // runs.
            const auto samples = bounded_word(value, "samples", most_samples(channels), error);
            if (!samples) {
                return false;
            }
            words.samples = *samples;
        } else if (std::find_if(others.begin(), others.end(), [&](const char* o) { return key == o; }) ==
                   others.end()) {
            error = "unknown field \"" + key + "\"";
            return false;
        }
    }
    return true;
}

// The board's own count, when the request leaves it to the board, is at most what the record
// holds; a period left to the board is its default, which is short.
std::optional<std::string> too_long(const ScopeRequest& request) {
    // Zero samples means the board's own count, so the largest one is assumed. With a period of
    // 1000 and 20000 samples the product is 20,000,000, above the limit of 10,000,000, and the
    // capture is refused. The product is taken in 64 bits because it can exceed 32.
    const std::int64_t samples = request.words.samples != 0 ? request.words.samples : most_samples(request.channels);
    if (static_cast<std::int64_t>(request.words.period_us) * samples <= limits::longest_scope_us) {
        return std::nullopt;
    }
    return "a capture may last at most " + std::to_string(limits::longest_scope_us / 1'000'000) +
           " s (samples times period_us)";
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

// Both parts view the given text, which must outlive them. The token is taken as it stands, with
// no percent-decoding, and the last of several wins: "/x?a=1&token=abc" gives "/x" and "abc".
Target split_target(std::string_view target) {
    Target split;
    const auto question = target.find('?');
    split.path = target.substr(0, question);
    if (question == std::string_view::npos) {
        return split;
    }
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (pair.substr(0, 6) == "token=") {
            split.token = pair.substr(6);
        }
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    }
    return split;
}

ScopeParse parse_scope_request(std::string_view body, bool with_on) {
    std::string error;
    const auto parsed = parse_object(body, error);
    if (!parsed) {
        return error;
    }
    ScopeRequest request;
    if (parsed->contains("channels")) {
        const json& channels = (*parsed)["channels"];
        // Compared as JSON strings, so the number 1 does not match "1" and is refused.
        if (channels == "1") {
            request.channels = Channels::one;
        } else if (channels == "2") {
            request.channels = Channels::two;
        } else if (channels == "both") {
            request.channels = Channels::both;
        } else {
            return std::string("channels must be \"1\", \"2\" or \"both\"");
        }
    }
    if (with_on && parsed->contains("on")) {
        if (!(*parsed)["on"].is_boolean()) {
            return std::string("on must be true or false");
        }
        request.on = (*parsed)["on"].get<bool>();
    }
    // Turning the capture off takes no words: they would be dropped unused.
    if (!request.on && (parsed->contains("period_us") || parsed->contains("samples"))) {
        return std::string("period_us and samples go with \"on\": true");
    }
    // "on" is listed as known only when with_on is set; otherwise it is refused as an unknown
    // field.
    if (!read_words(*parsed, request.channels,
                    with_on ? std::initializer_list<const char*>{"channels", "on"}
                            : std::initializer_list<const char*>{"channels"},
                    request.words, error)) {
        return error;
    }
    if (auto reason = too_long(request)) {
        return *reason;
    }
    return request;
}

// The sample limit is the one for both channels. No total length is checked, unlike for a scope
// capture.
WordsParse parse_rolling_request(std::string_view body) {
    std::string error;
    const auto parsed = parse_object(body, error);
    if (!parsed) {
        return error;
    }
    CaptureWords words;
    if (!read_words(*parsed, Channels::both, {}, words, error)) {
        return error;
    }
    return words;
}

bool is_json_media_type(std::string_view content_type) {
    const std::string_view type = trimmed(content_type.substr(0, content_type.find(';')));
    constexpr std::string_view json_type = "application/json";
    // This form of equal also compares the lengths, so "application/jsonp" does not match. The
    // cast is needed because tolower is undefined for negative characters.
    return std::equal(type.begin(), type.end(), json_type.begin(), json_type.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace kalvesta::panel
