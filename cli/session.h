// A board started for the length of a command, and the calls made on it.
#pragma once

#include <iosfwd>
#include <string>

#include "call_line.h"
#include "invoke.h"

namespace kalvesta_cli {

// The card kind the virtual board is configured to answer as ("card" in its configuration
// file), or "ISA" when there is no such setting.
[[nodiscard]] std::string default_card_kind();

// Starts the board with _WAITBOARDINIT and _APPLI_START; closes and cleans up when it goes.
class BoardSession {
  public:
    BoardSession(const BoardSetting& setting, const std::string& card);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Empty when the board started; else what failed.
    [[nodiscard]] const std::string& failure() const { return failure_; }

    // Makes the call (each of its repeats), prints what it filled and writes its files.
    // Returns true when every read succeeded.
    bool call(const CallLine& call, std::ostream& out);

  private:
    BoardSetting setting_;
    std::string failure_;
    bool loaded_ = false; // the library is loaded, so it is closed and cleaned up
};

// kalvesta-cli boards: how many board drivers the driver finds, and for each handle from 0
// to that count less one, the board started with card and its three information texts.
// Returns 0 when at least one board was found and every board started, else 1.
[[nodiscard]] int list_boards(const std::string& card, std::ostream& out);

} // namespace kalvesta_cli
