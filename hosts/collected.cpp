/*
 * Folds each read into running channel summaries and a thinned set of plot traces, and separately
 * writes reads out as CSV rows. Summaries take in every sample, while traces pass two filters,
 * read_step and index_step, which only double as data grows. Both thinning steps recount kept_,
 * the total held against the sample budget.
 */
#include "collected.h"

#include <algorithm>

namespace kalvesta::cli {

void ChannelSummary::add(const std::vector<std::int16_t>& samples) {
    for (std::int16_t s : samples) {
        // The first sample sets both extremes, or the initial 0 would count as a reading: 5 and 9
        // must give a low of 5.
        low = count == 0 ? s : std::min(low, s);
        high = count == 0 ? s : std::max(high, s);
        sum += s;
        ++count;
        if (first.size() < first_kept) {
            first.push_back(s);
        }
    }
}

void Collected::add(const std::vector<std::vector<std::int16_t>>& channels, std::optional<double> first_sample_s) {
    ++reads;
    summaries.resize(std::max(summaries.size(), channels.size()));
    for (std::size_t c = 0; c < channels.size(); ++c) {
        summaries[c].add(channels[c]);
    }
    // The summaries already hold a skipped read. Read 1 passes at any step; step 4 takes reads 1,
    // 5, 9.
    if ((reads - 1) % read_step != 0) {
        return;
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
        Trace trace{c, reads, first_sample_s, channels[c].size(), {}};
        for (std::size_t i = 0; i < channels[c].size(); i += index_step) {
            trace.kept.push_back(channels[c][i]);
        }
        kept_ += trace.kept.size();
        traces.push_back(std::move(trace));
    }
    // At read 257 the step goes from 1 to 2 and the odd reads stay. This comes before sample
    // thinning because dropping whole traces also lowers kept_.
    if (reads / read_step > read_budget) {
        thin_reads();
    }
    while (kept_ > plot_budget) {
        thin_samples();
    }
}

// Every trace drops every other kept sample, so that they keep one step.
void Collected::thin_samples() {
    kept_ = 0;
    for (Trace& trace : traces) {
        for (std::size_t i = 0; 2 * i < trace.kept.size(); ++i) {
            trace.kept[i] = trace.kept[2 * i];
        }
        // Rounds up to match the loop: 5 kept samples leave positions 0, 2 and 4.
        trace.kept.resize((trace.kept.size() + 1) / 2);
        kept_ += trace.kept.size();
    }
    index_step *= 2;
}

void Collected::thin_reads() {
    read_step *= 2;
    std::erase_if(traces, [&](const Trace& t) { return (t.read - 1) % read_step != 0; });
    kept_ = 0;
    for (const Trace& trace : traces) {
        kept_ += trace.kept.size();
    }
}

bool CsvStream::add(const std::string& path, const Outcome& outcome, std::uint32_t read) {
    if (!file_.is_open()) {
        file_.open(path, std::ios::trunc);
        // The first read fixes the column count, so later rows match the header.
        columns_ = outcome.channels.size();
        file_ << "read,index";
        for (std::size_t c = 0; c < columns_; ++c) {
            file_ << ",channel_" << c + 1;
        }
        file_ << '\n';
    }
    std::size_t rows = 0;
    for (const auto& channel : outcome.channels) {
        rows = std::max(rows, channel.size());
    }
    for (std::size_t i = 0; i < rows; ++i) {
        file_ << read << ',' << i;
        for (std::size_t c = 0; c < columns_; ++c) {
            file_ << ',';
            if (c < outcome.channels.size() && i < outcome.channels[c].size()) {
                file_ << outcome.channels[c][i];
            }
        }
        file_ << '\n';
    }
    return file_.good();
}

bool CsvStream::finish() {
    file_.flush();
    const bool good = file_.good();
    file_.close();
    // Closing can fail too, and it does on a stream that was never opened, which gives false.
    return good && !file_.fail();
}

} // namespace kalvesta::cli
