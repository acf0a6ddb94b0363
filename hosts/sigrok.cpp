#include "sigrok.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kalvesta::cli {
namespace {

// Samples a channel's chunk holds (4 MiB of float32): a long rolling acquisition is written
// as it comes, in few entries.
constexpr std::size_t chunk_samples = std::size_t{1} << 20;

bool same_unit(const std::optional<kalvesta::hosts::Unit>& a, const std::optional<kalvesta::hosts::Unit>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->quantity == b->quantity && a->symbol == b->symbol && a->scale == b->scale));
}

// A value as the metadata's INI reader takes it back: its escapes for the backslash and the
// characters that would end or trim the line.
std::string ini_value(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\r': value += "\\r"; break;
        case '\t': value += "\\t"; break;
        case ' ': value += (i == 0 || i + 1 == text.size()) ? "\\s" : " "; break;
        default: value += text[i];
        }
    }
    return value;
}

} // namespace

std::string sigrok_channel_name(std::size_t channel, const std::optional<kalvesta::hosts::Unit>& unit) {
    return "channel " + std::to_string(channel + 1) + " (" + (unit ? unit->symbol : std::string("raw")) + ")";
}

std::optional<std::uint64_t> sigrok_samplerate(std::optional<double> period_s) {
    // sigrok keeps whole hertz: a period of 3 us is stored as 333333 Hz. A rate that whole
    // hertz would misstate by more than a thousandth (possible only below 500 Hz) is left
    // out: the samples then stand by their index.
    const double exact = period_s && *period_s > 0 ? 1.0 / *period_s : 0.0;
    const double rate = std::round(exact);
    if (!std::isfinite(exact) || rate < 1.0 || rate > 1e18 || std::abs(rate - exact) > exact * 1e-3) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(rate);
}

std::string sigrok_metadata(const std::vector<std::string>& names, std::optional<std::uint64_t> samplerate_hz) {
    std::string text = "[device 1]\n";
    if (samplerate_hz) {
        text += "samplerate=" + std::to_string(*samplerate_hz) + "\n";
    }
    text += "total analog=" + std::to_string(names.size()) + "\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += "analog" + std::to_string(i + 1) + "=" + ini_value(names[i]) + "\n";
    }
    return text;
}

bool SigrokStream::add(const std::string& path, const Outcome& outcome, std::uint32_t read) {
    if (broken_ || !problem_.empty()) {
        return false;
    }
    const kalvesta::hosts::RecordMeaning& meaning = outcome.record_meaning;
    if (!zip_.is_open()) {
        if (!zip_.open(path) || !zip_.add("version", std::span(reinterpret_cast<const std::uint8_t*>("2"), 1))) {
            broken_ = true;
            return false;
        }
        // A record has one or two channels, each with its unit.
        pending_.resize(std::min(outcome.channels.size(), meaning.units.size()));
        units_.assign(meaning.units.begin(), meaning.units.begin() + static_cast<std::ptrdiff_t>(pending_.size()));
        period_s_ = meaning.period_s;
    }
    bool same = outcome.channels.size() == pending_.size() && meaning.period_s == period_s_;
    for (std::size_t c = 0; same && c < pending_.size(); ++c) {
        same = same_unit(meaning.units[c], units_[c]);
    }
    if (!same) {
        problem_ =
            "read " + std::to_string(read) +
            " has another sample period, unit or channel count than the first; the file holds the reads before it";
        return false;
    }
    // The channels share one time axis: after a read whose channels hold unequal counts, the
    // next read's samples would not stand at their times.
    if (uneven_) {
        problem_ = "read " + std::to_string(read - 1) +
                   " holds unequal counts in its channels, so the reads after it would not line up; the file "
                   "holds the reads up to it";
        return false;
    }
    for (const auto& channel : outcome.channels) {
        uneven_ = uneven_ || channel.size() != outcome.channels.front().size();
    }
    for (std::size_t c = 0; c < pending_.size(); ++c) {
        const double scale = units_[c] ? units_[c]->scale : 1.0;
        for (std::int16_t sample : outcome.channels[c]) {
            pending_[c].push_back(static_cast<float>(sample * scale));
        }
    }
    return pending_.front().size() < chunk_samples || write_chunk();
}

bool SigrokStream::write_chunk() {
    // A channel's chunks are numbered from 1 without a gap; sigrok's reader takes an empty
    // one for a broken file, so a channel with nothing new gets no chunk.
    chunks_.resize(pending_.size());
    for (std::size_t c = 0; c < pending_.size(); ++c) {
        if (pending_[c].empty()) {
            continue;
        }
        std::vector<std::uint8_t> bytes;
        bytes.reserve(pending_[c].size() * 4);
        for (float value : pending_[c]) {
            const auto bits = std::bit_cast<std::uint32_t>(value);
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
            }
        }
        pending_[c].clear();
        const std::string name = "analog-1-" + std::to_string(c + 1) + "-" + std::to_string(++chunks_[c]);
        if (!zip_.add(name, bytes)) {
            problem_ = "the capture does not fit a zip archive of 4 GiB";
            broken_ = true;
            return false;
        }
    }
    return true;
}

bool SigrokStream::finish() {
    if (broken_) {
        zip_.close();
        return false;
    }
    // The reads taken in, also when a later one was refused.
    bool good = write_chunk();
    std::vector<std::string> names;
    for (std::size_t c = 0; c < units_.size(); ++c) {
        names.push_back(sigrok_channel_name(c, units_[c]));
    }
    const std::string metadata = sigrok_metadata(names, sigrok_samplerate(period_s_));
    good = zip_.add("metadata", std::span(reinterpret_cast<const std::uint8_t*>(metadata.data()), metadata.size())) &&
           good;
    // With problem() said, the file is whole but lacks the reads from the refused one on.
    return zip_.close() && good && problem_.empty();
}

} // namespace kalvesta::cli
