/*
 * Accumulates sampled channels over many outcomes in bounded memory for plotting, and streams them
 * in full to a CSV file. Collected thins what it keeps for the plot, while its summaries still
 * take in every sample. CsvStream holds samples back until each channel has one for the row;
 * finish writes the remainder and must come last, since a later add would truncate the file.
 */
#include "collected.h"

#include <algorithm>

namespace kalvesta_cli {

void ChannelSummary::add(const std::vector<std::int16_t>& samples) {
    for (std::int16_t s : samples) {
        // The first sample sets both bounds, so their initial values never count.
        low = count == 0 ? s : std::min(low, s);
        high = count == 0 ? s : std::max(high, s);
        sum += s;
        ++count;
        if (first.size() < first_kept) {
            first.push_back(s);
        }
    }
}

void Collected::add(const Outcome& outcome) {
    const std::size_t n = std::max(channels.size(), outcome.channels.size());
    channels.resize(n);
    summaries.resize(n);
    seen_.resize(n, 0);
    for (std::size_t c = 0; c < outcome.channels.size(); ++c) {
        summaries[c].add(outcome.channels[c]);
        for (std::int16_t s : outcome.channels[c]) {
            // seen_ counts a channel's samples across calls, so the kept ones are numbers 0,
            // index_step, 2 * index_step and so on.
            if (seen_[c]++ % index_step != 0) {
                continue;
            }
            if (channels[c].size() == plot_budget) {
                // Every channel drops every other kept sample, so that they keep one step.
                for (auto& kept : channels) {
                    for (std::size_t i = 0; 2 * i < kept.size(); ++i) {
                        // Halving in place works because the source index is never behind the
                        // target: samples 0 1 2 3 become 0 2, and 0 1 2 become 0 2.
                        kept[i] = kept[2 * i];
                    }
                    kept.resize((kept.size() + 1) / 2);
                }
                index_step *= 2;
                // The current sample must fit the doubled step too. With a budget of 3, sample 3
                // triggers the halving to 0 2 and is itself dropped, as 3 is no multiple of 2.
                if ((seen_[c] - 1) % index_step != 0) {
                    continue;
                }
            }
            channels[c].push_back(s);
        }
    }
}

bool CsvStream::add(const std::string& path, const Outcome& outcome) {
    if (!file_.is_open()) {
        file_.open(path, std::ios::trunc);
        file_ << "index";
        for (std::size_t c = 0; c < outcome.channels.size(); ++c) {
            file_ << ",channel_" << c + 1;
        }
        file_ << '\n';
        waiting_.resize(outcome.channels.size());
    }
    // The first outcome fixes the columns; channels beyond them are not written.
    for (std::size_t c = 0; c < outcome.channels.size() && c < waiting_.size(); ++c) {
        waiting_[c].insert(waiting_[c].end(), outcome.channels[c].begin(), outcome.channels[c].end());
    }
    std::size_t complete = waiting_.empty() ? 0 : waiting_[0].size();
    for (const auto& channel : waiting_) {
        complete = std::min(complete, channel.size());
    }
    // With 5 and 3 samples waiting, 3 rows go out and 2 samples stay queued.
    write_rows(complete);
    return file_.good();
}

bool CsvStream::finish() {
    std::size_t longest = 0;
    for (const auto& channel : waiting_) {
        longest = std::max(longest, channel.size());
    }
    write_rows(longest);
    file_.flush();
    // Buffered writes may fail only at the flush or the close, so the state is checked after each.
    const bool good = file_.good();
    file_.close();
    return good && !file_.fail();
}

void CsvStream::write_rows(std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i) {
        file_ << next_row_++;
        for (const auto& channel : waiting_) {
            file_ << ',';
            // A channel that has run out leaves its cell empty, which happens only for the rows
            // finish writes.
            if (i < channel.size()) {
                file_ << channel[i];
            }
        }
        file_ << '\n';
    }
    for (auto& channel : waiting_) {
        channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(std::min(rows, channel.size())));
    }
}

} // namespace kalvesta_cli
