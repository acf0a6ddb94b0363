// A record's samples as a sigrok session file (version 2), which PulseView and sigrok-cli
// open: a zip archive of
//   "version"                     the text "2"
//   "metadata"                    an INI text: [device 1] with samplerate (whole Hz),
//                                 total analog and analog1, analog2, ... the channels' names
//   "analog-1-<channel>-<chunk>"  a channel's samples, float32 little-endian, chunk after
//                                 chunk (from 1); none for a channel without samples
// The format keeps no unit (sigrok's readers label every analog channel in volts), so each
// channel's name carries it: "channel 1 (mV)" where the board description gives a unit, the
// values then the raw samples times its scale, "channel 1 (raw)" where it gives none. The
// sample rate is there only where the description gives a period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_description.h"
#include "invoke.h"
#include "zip_writer.h"

namespace kalvesta::cli {

// "channel 1 (mV)", "channel 2 (raw)"; channel counts from 0.
[[nodiscard]] std::string sigrok_channel_name(std::size_t channel, const std::optional<kalvesta::hosts::Unit>& unit);

// The sample rate of a period in whole hertz, when whole hertz state it to a thousandth.
[[nodiscard]] std::optional<std::uint64_t> sigrok_samplerate(std::optional<double> period_s);

// The "metadata" text of a session of these analog channels.
[[nodiscard]] std::string sigrok_metadata(const std::vector<std::string>& names,
                                          std::optional<std::uint64_t> samplerate_hz);

// The reads of a call, written as they arrive, one after another in the channels: the first
// read with samples opens the file and fixes the sample rate and the units.
class SigrokStream {
  public:
    // False when the file cannot be written, when this read's period or units differ from the
    // first read's (one session has one rate and one unit a channel), or when the read before
    // held unequal counts in its channels (this one's would not stand at their times):
    // problem() says it, and the file keeps the reads before.
    bool add(const std::string& path, const Outcome& outcome, std::uint32_t read);
    bool finish();
    [[nodiscard]] bool started() const { return zip_.is_open(); }
    [[nodiscard]] const std::string& problem() const { return problem_; }

  private:
    bool write_chunk();
    ZipWriter zip_;
    std::vector<std::vector<float>> pending_; // per channel, not yet in a chunk
    std::vector<std::optional<kalvesta::hosts::Unit>> units_;
    std::optional<double> period_s_;
    std::vector<std::size_t> chunks_; // written, per channel
    bool broken_ = false;             // the file cannot take more
    bool uneven_ = false;             // the last read's channels hold unequal counts
    std::string problem_;
};

} // namespace kalvesta::cli
