// Ctrl-C while calls run: the call under way finishes, the board is closed, the files are
// completed and the summary printed, and the tool exits with 130 (128 + SIGINT, what a shell
// reports for a process that Ctrl-C ended).
#pragma once

namespace kalvesta::cli {

inline constexpr int exit_interrupted = 130;

// From here on Ctrl-C (SIGINT; on Windows the console's Ctrl-C and Ctrl-Break) is a request
// that interrupted() reports, not the end of the process. A second one ends it as usual, for
// a call that never comes back.
void catch_interrupts();

// Whether Ctrl-C came since catch_interrupts(); always false in a host that never called it.
[[nodiscard]] bool interrupted();

} // namespace kalvesta::cli
