// A board started for the length of a command, and the calls made on it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "call_line.h"
#include "board_description.h"
#include "invoke.h"

namespace kalvesta::cli {

// The card kind the virtual board is configured to answer as ("card" in its configuration
// file), or "ISA" when there is no such setting.
[[nodiscard]] std::string default_card_kind();

// The directory the running program was started from (set by main), where descriptions are
// looked for after the loader's search path.
void set_program_path(const char* argv0);
[[nodiscard]] const std::string& program_directory();

// The description a host was told to use (--board-file, else KALVESTA_BOARD_DESCRIPTION), read
// before the board is touched; `error` when the named file is no description.
[[nodiscard]] kalvesta::hosts::DescriptionChoice named_description(const std::string& board_file);

// Starts the board with _WAITBOARDINIT and _APPLI_START; closes and cleans up when it goes.
// Without a named description, the board's information text (_INFO_APPLI) names the board
// whose description is looked for.
class BoardSession {
  public:
    BoardSession(const BoardSetting& setting, const std::string& card,
                 kalvesta::hosts::DescriptionChoice named = {});
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Empty when the board started; else what failed.
    [[nodiscard]] const std::string& failure() const { return failure_; }
    // The description in use; null: raw values.
    [[nodiscard]] const kalvesta::hosts::BoardDescription* description() const {
        return description_ ? &*description_ : nullptr;
    }
    // A found description that could not be read, to be said once.
    [[nodiscard]] const std::string& description_problem() const { return description_problem_; }

    // Makes the call (each of its repeats), prints what it filled and writes its files.
    // Returns true when every read succeeded.
    bool call(const CallLine& call, std::ostream& out);

  private:
    BoardSetting setting_;
    std::string failure_;
    std::optional<kalvesta::hosts::BoardDescription> description_;
    std::string description_problem_;
    bool loaded_ = false; // the library is loaded, so it is closed and cleaned up
};

// kalvesta-cli boards: how many board drivers the driver finds, and for each handle from 0
// to that count less one, the board started with card and its three information texts.
// Returns 0 when at least one board was found and every board started, else 1.
[[nodiscard]] int list_boards(const std::string& card, std::ostream& out);

} // namespace kalvesta::cli
