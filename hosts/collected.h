// The samples of a call's reads, taken in read by read: a summary of each channel, the
// traces a plot draws (one per read and channel, bounded however many reads), and the CSV
// file, written as the samples arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "invoke.h"

namespace kalvesta::cli {

// Count, extremes, mean and the first few samples of one channel.
struct ChannelSummary {
    static constexpr std::size_t first_kept = 8;
    std::size_t count = 0;
    std::int16_t low = 0;
    std::int16_t high = 0;
    double sum = 0.0;
    std::vector<std::int16_t> first;
    void add(const std::vector<std::int16_t>& samples);
};

// One channel of one read: never joined to another read's samples.
struct Trace {
    std::size_t channel = 0;              // from 0
    std::uint32_t read = 1;               // from 1
    std::optional<double> first_sample_s; // where the board description gives it
    std::size_t count = 0;                // samples read
    std::vector<std::int16_t> kept;       // every index_step-th of them
};

struct Collected {
    // At most this many samples are kept for the plot over every trace; beyond, every
    // index_step-th sample of a trace stands for its neighbours.
    static constexpr std::size_t plot_budget = 40000;
    // At most this many reads are drawn; beyond, every read_step-th read is.
    static constexpr std::size_t read_budget = 256;

    std::vector<Trace> traces;
    std::size_t index_step = 1;
    std::uint32_t read_step = 1;
    std::uint32_t reads = 0; // taken in
    std::vector<ChannelSummary> summaries;

    // One read's channels, with the time of its first sample where it is known.
    void add(const std::vector<std::vector<std::int16_t>>& channels, std::optional<double> first_sample_s = {});

  private:
    std::size_t kept_ = 0;
    void thin_samples();
    void thin_reads();
};

// read,index,channel_1[,channel_2]: one row per sample index of each read, the channels of
// that read side by side (a channel shorter than the other leaves its field empty).
class CsvStream {
  public:
    // Opens the file at the first read with samples; false when it cannot be written.
    bool add(const std::string& path, const Outcome& outcome, std::uint32_t read);
    bool finish();
    [[nodiscard]] bool started() const { return file_.is_open(); }

  private:
    std::ofstream file_;
    std::size_t columns_ = 0;
};

} // namespace kalvesta::cli
