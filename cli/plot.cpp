/*
 * Builds an SVG plot as a string, leaving it to the caller to store. record_axes_of reads a
 * record's header words into SampleAxes, and svg_plot combines those axes with the collected
 * samples. Inside svg_plot the value range, the legends and the time scale are settled first,
 * because the picture's width and both coordinate mappings depend on them; frame, ticks, titles
 * and channels are then written in that order, later shapes lying over earlier ones.
 */
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace kalvesta_cli {
namespace {

using kalvesta_host::SampleAxes;

// The title, the axis titles and the legends pass through here, since units and titles may hold
// markup characters. Text is placed between tags, so an apostrophe can stay as it is.
std::string xml_escape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// A step of 1, 2 or 5 times a power of ten that cuts span into about `parts` pieces.
double tick_step(double span, int parts) {
    // Callers pass a span above zero, which the logarithm needs. A span of 100 in 8 parts gives
    // raw 12.5 and power 10, so the step is 20.
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power) {
            return factor * power;
        }
    }
    // No factor reached raw, as with 70 and a power of 10: the next round step is 100.
    return 10.0 * power;
}

// Trailing zeros are dropped, so 0.50 is written as 0.5; from a million up the exponent form
// appears, as in 1e+06.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Characters of a label, counting a UTF-8 sequence once.
std::size_t characters(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the three bytes of "µs"
    // count as 2.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The x axis in the largest time unit that keeps its numbers readable.
struct TimeScale {
    double per_sample; // x units per sample
    std::string title;
};

// The unit follows the length of the whole record, not the sample period. At 100 µs per sample,
// 1001 samples span 100000 µs, which gives milliseconds and 0.1 per sample. Without a period the
// axis counts samples.
TimeScale time_scale(const SampleAxes& axes, std::size_t count) {
    if (!axes.period_us) {
        return {1.0, "sample index"};
    }
    // A lone sample is treated as one period long, so the span does not drop to zero.
    const double span_us = double(*axes.period_us) * double(count > 1 ? count - 1 : 1);
    if (span_us >= 2e6) {
        return {*axes.period_us / 1e6, "time (s)"};
    }
    if (span_us >= 2e3) {
        return {*axes.period_us / 1e3, "time (ms)"};
    }
    // The escaped bytes are the micro sign in UTF-8, the encoding the SVG declares.
    return {double(*axes.period_us), "time (\xC2\xB5s)"};
}

std::string unit_title(const std::optional<kalvesta_host::SampleUnit>& unit) {
    return unit ? std::string(unit->quantity) + " (" + std::string(unit->symbol) + ")" : "raw value";
}

// Comparing the titles means two channels without a unit share a single "raw value"; the longer
// form appears only where the titles differ.
std::string value_title(const SampleAxes& axes, std::size_t channels) {
    if (channels < 2 || unit_title(axes.units[0]) == unit_title(axes.units[1])) {
        return unit_title(axes.units[0]);
    }
    return "channel 1: " + unit_title(axes.units[0]) + ", channel 2: " + unit_title(axes.units[1]);
}

} // namespace

// The first record argument in the signature decides how the header is read. Rolling records also
// need the card kind, which is asked for at the time of the call.
SampleAxes record_axes_of(const ExportSpec& signature, const std::vector<std::int32_t>& header) {
    for (const ArgSpec& arg : signature.args) {
        switch (arg.kind) {
        case ArgKind::block_record: return kalvesta_host::block_axes(header);
        case ArgKind::roll_record:
        case ArgKind::roll_record_v1v2: return kalvesta_host::rolling_axes(header, kalvesta_host::current_card_kind());
        default: break; // a data record holds bytes: raw
        }
    }
    return {};
}

std::string svg_plot(const std::string& title, const Collected& collected, const SampleAxes& axes) {
    const auto& channels = collected.channels;
    const std::size_t step = collected.index_step;
    constexpr double plot_w = 690, height = 420;
    constexpr double left = 80, top = 40, bottom = 60, legend_gap = 16;
    constexpr double char_width = 7.5; // of the 12-pixel sans-serif text, generously
    constexpr double plot_h = height - top - bottom;
    constexpr const char* colours[] = {"#1f5fbf", "#c0392b"};

    std::size_t count = 1;
    double low = 0, high = 0;
    bool any = false;
    for (const auto& channel : channels) {
        // Indexes count from the spacing of the kept samples: 50 kept at a step of 10 reach index
        // 490, so count is 491. An empty channel adds nothing.
        count = std::max(count, channel.empty() ? 0 : (channel.size() - 1) * step + 1);
        for (std::int16_t s : channel) {
            low = any ? std::min(low, double(s)) : s;
            high = any ? std::max(high, double(s)) : s;
            any = true;
        }
    }
    // Equal samples, or none at all, would leave a height of zero to divide by; without samples
    // the axis runs from -1 to 1.
    if (high - low < 1) {
        low -= 1;
        high += 1;
    }
    std::vector<std::string> legends;
    std::size_t longest = 0;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const auto& unit = axes.units[c % 2];
        // The summary's count is preferred, because the plot may hold only some of the samples
        // read.
        const std::size_t read = c < collected.summaries.size() ? collected.summaries[c].count : channels[c].size();
        legends.push_back("channel " + std::to_string(c + 1) + " (" + std::to_string(read) + " samples" +
                          (unit ? ", " + std::string(unit->symbol) : "") + ")");
        longest = std::max(longest, characters(legends.back()));
    }
    // The legend stands right of the plot, and the picture is as wide as it needs.
    const double legend_x = left + plot_w + legend_gap;
    // The legend text starts 26 past legend_x, after a 20-wide line and a gap, and 12 is the right
    // margin. For "channel 1 (1000 samples)", 24 characters, the width is 786 + 26 + 180 + 12 =
    // 1004.
    const double width = legend_x + 26 + double(longest) * char_width + 12;

    const TimeScale scale = time_scale(axes, count);
    const double x_span = (count > 1 ? double(count - 1) : 1.0) * scale.per_sample;
    // Takes a sample index and scales it to the axis unit, in which x_span is already given; the
    // tick loop below starts from axis units and so does not use it.
    auto x_of = [&](double index) { return left + index * scale.per_sample / x_span * plot_w; };
    auto y_of = [&](double value) { return top + (high - value) / (high - low) * plot_h; };

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(width) << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << number(width) << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << left + plot_w / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">"
        << xml_escape(title) << "</text>\n"
        << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plot_w << "\" height=\"" << plot_h
        << "\" fill=\"none\" stroke=\"#444\"/>\n";

    // Ticks are counted, not summed up, so that rounding never adds or drops one.
    const double x_step = tick_step(x_span, 8);
    // With a span of 396 and a step of 50 the quotient is 7.92, so the ticks run from 0 to 350.
    // The tolerance saves a tick whose quotient falls a hair under a whole number.
    const auto x_ticks = static_cast<long>(std::floor(x_span / x_step + 1e-9));
    for (long k = 0; k <= x_ticks; ++k) {
        const double t = double(k) * x_step;
        const double x = left + t / x_span * plot_w;
        svg << "<line x1=\"" << number(x) << "\" y1=\"" << top + plot_h << "\" x2=\"" << number(x) << "\" y2=\""
            << top + plot_h + 5 << "\" stroke=\"#444\"/>"
            << "<text x=\"" << number(x) << "\" y=\"" << top + plot_h + 18 << "\" text-anchor=\"middle\">" << number(t)
            << "</text>\n";
    }
    const double y_step = tick_step(high - low, 6);
    // Tick numbers may be negative: low -120 and high 480 with a step of 100 give -1 to 4, so
    // lines from -100 to 400.
    const auto y_first = static_cast<long>(std::ceil(low / y_step - 1e-9));
    const auto y_last = static_cast<long>(std::floor(high / y_step + 1e-9));
    for (long k = y_first; k <= y_last; ++k) {
        const double t = double(k) * y_step;
        svg << "<line x1=\"" << left - 5 << "\" y1=\"" << number(y_of(t)) << "\" x2=\"" << left + plot_w << "\" y2=\""
            << number(y_of(t)) << "\" stroke=\"#ddd\"/>"
            << "<text x=\"" << left - 8 << "\" y=\"" << number(y_of(t) + 4) << "\" text-anchor=\"end\">" << number(t)
            << "</text>\n";
    }
    svg << "<text x=\"" << left + plot_w / 2 << "\" y=\"" << height - 15 << "\" text-anchor=\"middle\">"
        << xml_escape(scale.title) << "</text>\n"
        << "<text x=\"18\" y=\"" << top + plot_h / 2 << "\" text-anchor=\"middle\" transform=\"rotate(-90 18 "
        << top + plot_h / 2 << ")\">" << xml_escape(value_title(axes, channels.size())) << "</text>\n";

    for (std::size_t c = 0; c < channels.size(); ++c) {
        const auto& channel = channels[c];
        const char* colour = colours[c % 2];
        // A polyline through one point draws no visible line, hence the circle. An empty channel
        // takes the other branch and yields a polyline without points, but still gets its legend.
        if (channel.size() == 1) {
            svg << "<circle cx=\"" << number(x_of(0)) << "\" cy=\"" << number(y_of(channel[0])) << "\" r=\"3\" fill=\""
                << colour << "\"/>\n";
        } else {
            svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.2\" points=\"";
            for (std::size_t i = 0; i < channel.size(); ++i) {
                // Multiplying by step puts each kept sample at its true index, so thinning does
                // not squeeze the time axis.
                svg << (i == 0 ? "" : " ") << number(x_of(double(i * step))) << ',' << number(y_of(channel[i]));
            }
            svg << "\"/>\n";
        }
        const double legend_y = top + 14 + 18 * double(c);
        svg << "<line x1=\"" << legend_x << "\" y1=\"" << legend_y - 4 << "\" x2=\"" << legend_x + 20 << "\" y2=\""
            << legend_y - 4 << "\" stroke=\"" << colour << "\" stroke-width=\"2\"/>"
            << "<text x=\"" << legend_x + 26 << "\" y=\"" << legend_y << "\">" << xml_escape(legends[c]) << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace kalvesta_cli
