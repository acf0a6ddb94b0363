// kalvesta-cli decode FILE [--csv OUT.csv] [--plot OUT.svg [--line N]]: a recording of a
// driver session as a readable table, one row per exchange.
// kalvesta-cli record --driver PATH [--file FILE] [--recorder DIR] -- COMMAND...: runs a host
// with the recording driver in front of the given driver.
#pragma once

#include <string>
#include <vector>

namespace kalvesta::cli {

// Both return the tool's exit status. `card` tells which words the library takes of a reply;
// `board_file` names the description (else KALVESTA_BOARD_DESCRIPTION, else the one of the
// board that the recording's information replies name).
[[nodiscard]] int decode_command(const std::vector<std::string>& args, const std::string& card,
                                 const std::string& board_file);
// `board_file` (--board-file) is handed to the host through KALVESTA_BOARD_DESCRIPTION, and
// the recording names it.
[[nodiscard]] int record_command(const std::vector<std::string>& args, const char* program,
                                 const std::string& board_file);

} // namespace kalvesta::cli
