// The samples of a call's reads, taken in read by read: a summary of each channel, the
// samples a plot draws (bounded, however many reads), and the CSV file, written as the
// samples arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "invoke.h"

namespace kalvesta_cli {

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

struct Collected {
    // At most this many samples per channel are kept for the plot; beyond, every
    // index_step-th sample stands for its neighbours.
    static constexpr std::size_t plot_budget = 20000;

    std::vector<std::vector<std::int16_t>> channels; // what the plot draws
    std::size_t index_step = 1;                      // sample indices between two kept samples
    std::vector<ChannelSummary> summaries;

    void add(const Outcome& outcome);

  private:
    std::vector<std::size_t> seen_; // samples taken in per channel
};

// index,channel_1[,channel_2]: row i holds sample i of each channel over every read. Rows
// are written once every channel has reached them, so only what one channel is ahead of
// the other waits in memory.
class CsvStream {
  public:
    // Opens the file at the first read with samples; false when it cannot be written.
    bool add(const std::string& path, const Outcome& outcome);
    // Writes the rows still waiting (a channel shorter than the other leaves its field empty).
    bool finish();
    [[nodiscard]] bool started() const { return file_.is_open(); }

  private:
    void write_rows(std::size_t rows);
    std::ofstream file_;
    std::vector<std::vector<std::int16_t>> waiting_;
    std::size_t next_row_ = 0;
};

} // namespace kalvesta_cli
