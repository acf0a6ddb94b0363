// What a request asks for, read and checked before any of it goes near the board: its path,
// its token, and the words of a capture or an acquisition.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bench_board.h"

namespace kalvesta::panel {

struct Target {
    std::string_view path;
    std::string_view token; // the query's token=..., empty when missing
};

[[nodiscard]] Target split_target(std::string_view target);

struct ScopeRequest {
    Channels channels = Channels::both;
    CaptureWords words;
    bool on = true; // for the continuous capture
};

// Either what the body asks for, or the short reason it is refused.
using ScopeParse = std::variant<ScopeRequest, std::string>;
using WordsParse = std::variant<CaptureWords, std::string>;

// {"channels": "1" | "2" | "both", "period_us": N, "samples": N}, every field optional; with
// `with_on`, also {"on": true | false}, and period_us and samples only with it on. An empty
// body takes the defaults. A capture that would last longer than the panel allows is refused.
[[nodiscard]] ScopeParse parse_scope_request(std::string_view body, bool with_on);
// {"period_us": N, "samples": N} for the two-channel rolling acquisition.
[[nodiscard]] WordsParse parse_rolling_request(std::string_view body);

// Whether a Content-Type names application/json, in any case, with or without parameters.
[[nodiscard]] bool is_json_media_type(std::string_view content_type);

} // namespace kalvesta::panel
