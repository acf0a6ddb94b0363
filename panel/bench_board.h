// The board as the panel drives it: the calls behind each thing the page shows, made through
// the command-line host's table of exports (so that both decode records alike), each call's
// last result code remembered. Only the board thread touches it: the library keeps one
// context for the whole process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "board_description.h"
#include "invoke.h"

namespace kalvesta::panel {

using nlohmann::json;

// Which channels a capture takes; anything a request names is checked into one of these.
enum class Channels { one = 1, two = 2, both = 3 };

// The words of a scope set-up or a rolling start that the page may choose; 0 leaves each to
// the board.
struct CaptureWords {
    std::int32_t period_us = 0;
    std::int32_t samples = 0;
};

struct RollingRead {
    json event;                // the samples and where they stand, or the failure
    bool succeeded = false;    // the call succeeded
    std::uint64_t span_us = 0; // how much signal the read delivered (0: none yet)
};

class BenchBoard {
  public:
    // `description` says what the board's words mean (null: raw values); it outlives the board.
    explicit BenchBoard(const kalvesta::cli::BoardSetting& setting,
                        const kalvesta::hosts::BoardDescription* description = nullptr)
        : setting_(setting), description_(description) {}

    [[nodiscard]] json info_texts();
    [[nodiscard]] json start_meters();
    [[nodiscard]] json read_meters();
    [[nodiscard]] json capture_scope(Channels channels, const CaptureWords& words);
    [[nodiscard]] json start_rolling(const CaptureWords& words);
    [[nodiscard]] RollingRead read_rolling();

    // Every export called so far with its last result code and meaning.
    [[nodiscard]] json last_calls() const;

  private:
    struct Called {
        kalvesta::cli::Outcome outcome;
        bool succeeded = false;
    };
    // Calls the export with these checked words; notes its result in `calls` of `event`,
    // and in its `errors` when it failed.
    Called call(std::string_view name, const std::vector<std::int32_t>& words, json& event);

    kalvesta::cli::BoardSetting setting_;
    const kalvesta::hosts::BoardDescription* description_;
    std::map<std::string, json, std::less<>> last_;
};

// The checks that stand between a request's words and the library.
[[nodiscard]] std::int32_t most_samples(Channels channels);
[[nodiscard]] std::int32_t most_period_us();

} // namespace kalvesta::panel
