// kalvesta-cli decode FILE [--csv OUT.csv] [--plot OUT.svg [--line N]]: a recording of a
// driver session as a readable table, one row per exchange.
// kalvesta-cli record --driver PATH [--file FILE] [--recorder DIR] -- COMMAND...: runs a host
// with the recording driver in front of the given driver.
#pragma once

#include <string>
#include <vector>

namespace kalvesta_cli {

// Both return the tool's exit status; `card` tells the layout of rolling replies.
[[nodiscard]] int decode_command(const std::vector<std::string>& args, const std::string& card);
[[nodiscard]] int record_command(const std::vector<std::string>& args, const char* program);

} // namespace kalvesta_cli
