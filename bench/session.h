// The library's session for the benchmarks: a scratch working directory whose KALVESTA.INI
// switches the trace, a started board, and standard error silenced while the trace runs.
#pragma once

namespace kalvesta::bench {

// Creates the scratch directory and moves into it; removes it at exit.
void open_session();

// Rewrites KALVESTA.INI and starts the board again when the trace is to change.
void use_trace(bool on);

// While alive, whatever goes to file descriptor 2 (the library's trace on POSIX) is dropped.
class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

} // namespace kalvesta::bench
