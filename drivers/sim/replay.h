// Replay: the virtual board answers from a recording instead of its signals, call by call in
// the recorded order. Each call is matched against the next recorded one; what matched is
// answered with what the real driver answered then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "driver_calls.h"
#include "recording.h"

namespace kalvesta::sim {

using kalvesta::drivers::DriverCall;
using kalvesta::drivers::RecordedCall;

// A call as the host makes it, with what matching looks at.
struct HostCall {
    DriverCall call = DriverCall::LoadMeasDrivers;
    uint32_t first = 0;
    uint32_t second = 0;
    bool count_given = false;
    const kalvesta::MeasBoardCmd* command = nullptr;
    const uint8_t* payload = nullptr; // command->DataSize bytes
    uint32_t size = 0;
};

struct ReplayCounts {
    uint64_t replayed = 0;
    uint64_t mismatched = 0;
    uint64_t skipped = 0;
    uint64_t not_reached = 0;
};

class Replay {
  public:
    // Reads the recording; damage is said, and the calls before it replay.
    Replay(const ReplaySettings& settings, std::vector<std::string>& messages);
    Replay(const ReplaySettings& settings, kalvesta::drivers::Recording recording, std::vector<std::string>& messages);

    // The recorded call that answers this one, or null for a mismatch (said in messages).
    const RecordedCall* next(const HostCall& call, std::vector<std::string>& messages);

    [[nodiscard]] ReplayCounts counts() const;
    // The one-line summary; marks the calls so far as summed up.
    [[nodiscard]] std::string summary();
    // Whether calls came after the last summary.
    [[nodiscard]] bool unsummarised() const { return calls_since_summary_ > 0; }

  private:
    [[nodiscard]] bool matches(const RecordedCall& recorded, const RecordedCall& request) const;

    ReplaySettings settings_;
    std::vector<RecordedCall> calls_;
    size_t cursor_ = 0;
    ReplayCounts counts_;
    uint64_t calls_since_summary_ = 0;
};

// The request part of a host call, as a recording holds it.
RecordedCall request_of(const HostCall& call);
// How a request reads in a message: its function and what matching compares.
std::string describe(const RecordedCall& request);

// The process's replay, made at the first load that names a recording (KALVESTA_SIM_REPLAY
// or the replay key); null when none is named. Its summary is written at exit too.
Replay* active_replay(const ReplaySettings& settings);

// Replays one call: nothing when no recording is named, else the recorded call that answers
// it, or null for a mismatch. Messages (and at CleanupMeas the summary) go to standard error.
std::optional<const RecordedCall*> replay_next(const ReplaySettings& settings, const HostCall& call);

} // namespace kalvesta::sim
