// The served log: every driver call the server carries out, in the recording format (a
// header line, then one line per call), each call line naming the client, its session and its
// request id. `kalvesta-cli decode` reads it as it reads a recording.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include "recording.h"

namespace kalvesta::remote {

class ServedLog {
  public:
    // Opens (appends to) file; empty, or why it failed.
    [[nodiscard]] std::string open(const std::string& file, const drivers::RecordingHeader& header);
    // Stamps the call's sequence and time and appends its line (the network thread's alone).
    // With `line_wanted` (a watcher is told of the call), or while the log is open, the line
    // is made and returned without its line end; else the result is empty.
    std::string write(drivers::RecordedCall call, const std::string& client, uint64_t session, uint64_t request,
                      bool line_wanted = false);
    [[nodiscard]] bool is_open() const { return out_.is_open(); }

  private:
    std::ofstream out_;
    drivers::CallLineWriter writer_;
    uint64_t sequence_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

} // namespace kalvesta::remote
