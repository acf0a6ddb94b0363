/*
 * Builds the whole SVG picture of the collected samples as one string. svg_plot first finds the
 * ranges of time and value, then writes the legend texts, whose length sets the picture's width,
 * and only then maps data to pixels and emits frame, ticks, traces and legend. Positions stay in
 * seconds, or in samples when no period is known, until the mapping. The small helpers choose tick
 * steps, time units and titles; record_family_of and plot_axes_of link exports and header meanings
 * to the plot.
 */
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace kalvesta::cli {
namespace {


// Serves element text and double-quoted attributes; a single quote passes unchanged. Working
// character by character keeps the added ampersands from being escaped again.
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
    // The span must be above zero, as the logarithm needs it; svg_plot widens empty ranges first.
    // The step is rounded up, so there are at most `parts` pieces: a span of 100 in 8 parts gives
    // raw 12.5, power 10 and step 20.
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power) {
            return factor * power;
        }
    }
    // Reached when the raw step is over five times the power: 86 lies above 50 and becomes 100.
    return 10.0 * power;
}

// Six significant digits keep coordinates and tick labels short.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Characters of a label, counting a UTF-8 sequence once.
std::size_t characters(const std::string& text) {
    // Skips UTF-8 continuation bytes, whose top two bits are 10, so "µs" counts as two characters
    // though it takes three bytes.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The x axis in the largest time unit that keeps its numbers readable.
struct TimeScale {
    double per_second; // x units per second (per sample without a period)
    std::string title;
};

// Changes unit at twice its size, so a span of 1.5 s is shown as 1500 ms and one of 2 s in
// seconds. Without a period the factor 1 leaves sample numbers as they are.
TimeScale time_scale(const PlotAxes& axes, double span_s) {
    if (!axes.period_s) {
        return {1.0, "sample index"};
    }
    if (span_s >= 2.0) {
        return {1.0, "time (s)"};
    }
    if (span_s >= 2e-3) {
        return {1e3, "time (ms)"};
    }
    return {1e6, "time (\xC2\xB5s)"};
}

// Two channels share one title when their labels read the same; otherwise the title names both.
// Below two channels only the first unit is looked at.
std::string value_title(const PlotAxes& axes, std::size_t channels) {
    using kalvesta::hosts::unit_label;
    if (channels < 2 || unit_label(axes.units[0]) == unit_label(axes.units[1])) {
        return unit_label(axes.units[0]);
    }
    return "channel 1: " + unit_label(axes.units[0]) + ", channel 2: " + unit_label(axes.units[1]);
}

// Gives the sample in its channel's unit, or the raw number when there is none. The remainder
// keeps the index inside the two-element unit array.
double scaled(const PlotAxes& axes, std::size_t channel, std::int16_t sample) {
    const auto& unit = axes.units[channel % 2];
    return unit ? sample * unit->scale : double(sample);
}

} // namespace

// The first record argument decides, and both rolling kinds belong to one family. An export
// without a record argument gives no value, and describe_outcome then leaves the record meaning
// alone.
std::optional<kalvesta::hosts::RecordFamily> record_family_of(const ExportSpec& signature) {
    for (const ArgSpec& arg : signature.args) {
        switch (arg.kind) {
        case ArgKind::block_record: return kalvesta::hosts::RecordFamily::block;
        case ArgKind::data_record: return kalvesta::hosts::RecordFamily::data;
        case ArgKind::roll_record:
        case ArgKind::roll_record_v1v2: return kalvesta::hosts::RecordFamily::rolling;
        default: break;
        }
    }
    return std::nullopt;
}

// Takes only what holds for every read; the time of the first sample differs by read and travels
// with each trace.
PlotAxes plot_axes_of(const kalvesta::hosts::RecordMeaning& meaning) { return {meaning.period_s, meaning.units}; }

std::string svg_plot(const std::string& title, const Collected& collected, const PlotAxes& axes) {
    const auto& traces = collected.traces;
    const std::size_t step = collected.index_step;
    constexpr double plot_w = 690, height = 420;
    constexpr double left = 80, top = 40, bottom = 60, legend_gap = 16;
    constexpr double char_width = 7.5; // of the 12-pixel sans-serif text, generously
    constexpr double plot_h = height - top - bottom;
    constexpr const char* colours[] = {"#1f5fbf", "#c0392b"};

    // Where each trace starts, in seconds (in samples without a period).
    const bool placed = axes.period_s && !traces.empty() &&
                        std::all_of(traces.begin(), traces.end(), [](const Trace& t) { return t.first_sample_s; });
    // Without a period one sample counts as 1, so the same arithmetic yields sample indexes
    // instead of seconds.
    const double per_sample = axes.period_s.value_or(1.0);
    // The dereference depends on `placed`, which is true only if every trace has a first-sample
    // time.
    const auto start_of = [&](const Trace& t) { return placed ? *t.first_sample_s : 0.0; };
    double x_low = 0, x_high = 0, low = 0, high = 0;
    // These flags let the first trace and the first sample set the ranges; starting from 0 would
    // stretch the axes to include zero.
    bool any_x = false, any = false;
    for (const Trace& t : traces) {
        const double from = start_of(t);
        // The last sample lies count - 1 periods after the first: 5 samples at 1 ms end at 4 ms.
        // The test for more than one keeps a count of 0 from wrapping around.
        const double to = from + double(t.count > 1 ? t.count - 1 : 0) * per_sample;
        x_low = any_x ? std::min(x_low, from) : from;
        x_high = any_x ? std::max(x_high, to) : to;
        any_x = true;
        for (std::int16_t s : t.kept) {
            const double v = scaled(axes, t.channel, s);
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    }
    if (!placed) {
        x_low = 0;
    }
    // A single sample spans no time, and x_at divides by the span, so the axis is made one sample
    // wide.
    if (x_high - x_low <= 0) {
        x_high = x_low + per_sample;
    }
    // A flat trace would make y_of divide by zero. The padding is 0.1 % of the value but at least
    // 1: a flat 5000 gets an axis from 4995 to 5005, and no samples at all one from -1 to 1.
    if (high - low < 1e-9) {
        const double pad = std::max(1.0, std::abs(high) * 1e-3);
        low -= pad;
        high += pad;
    }
    const std::size_t channels = collected.summaries.size();
    std::vector<std::string> legends;
    std::size_t longest = 0;
    for (std::size_t c = 0; c < channels; ++c) {
        const auto& unit = axes.units[c % 2];
        std::string legend = "channel " + std::to_string(c + 1) + " (" + std::to_string(collected.summaries[c].count) +
                             " samples" + (unit ? ", " + unit->symbol : ", raw");
        // With several reads the legend also tells how they are laid out and whether only some of
        // them are drawn.
        if (collected.reads > 1) {
            legend += ", " + std::to_string(collected.reads) + " reads" +
                      (placed ? "" : " overlaid from their first samples") +
                      (collected.read_step > 1 ? ", one read in " + std::to_string(collected.read_step) + " drawn" : "");
        }
        legends.push_back(legend + ")");
        longest = std::max(longest, characters(legends.back()));
    }
    // The legend stands right of the plot, and the picture is as wide as it needs.
    const double legend_x = left + plot_w + legend_gap;
    // The text starts 26 pixels into the legend, after the 20-pixel colour line, and 12 are left
    // as margin. With 30 characters the width is 786 + 26 + 225 + 12 = 1049.
    const double width = legend_x + 26 + double(longest) * char_width + 12;

    const TimeScale scale = time_scale(axes, x_high - x_low);
    const double x_span = (x_high - x_low) * scale.per_second;
    const double x_first = x_low * scale.per_second;
    auto x_at = [&](double seconds) { return left + (seconds * scale.per_second - x_first) / x_span * plot_w; };
    // SVG's y grows downwards, so the highest value lands on the top edge at 40 and the lowest on
    // the bottom edge at 360.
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
    // Ticks are whole multiples of the step, found by index. The small tolerance keeps a tick that
    // lies right on an edge: from 0 to 10 with step 2, k runs from 0 to 5.
    const auto x_tick_first = static_cast<long>(std::ceil(x_first / x_step - 1e-9));
    const auto x_tick_last = static_cast<long>(std::floor((x_first + x_span) / x_step + 1e-9));
    for (long k = x_tick_first; k <= x_tick_last; ++k) {
        const double t = double(k) * x_step;
        // The tick value is already in the axis unit, so it is placed directly; x_at would apply
        // the time factor a second time.
        const double x = left + (t - x_first) / x_span * plot_w;
        svg << "<line x1=\"" << number(x) << "\" y1=\"" << top + plot_h << "\" x2=\"" << number(x) << "\" y2=\""
            << top + plot_h + 5 << "\" stroke=\"#444\"/>"
            << "<text x=\"" << number(x) << "\" y=\"" << top + plot_h + 18 << "\" text-anchor=\"middle\">" << number(t)
            << "</text>\n";
    }
    // Value ticks run across the whole plot as grid lines, and are written before the traces so
    // that the traces lie on top.
    const double y_step = tick_step(high - low, 6);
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
        << top + plot_h / 2 << ")\">" << xml_escape(value_title(axes, channels)) << "</text>\n";

    for (const Trace& t : traces) {
        const char* colour = colours[t.channel % 2];
        const double from = start_of(t);
        // The kept samples are thinned by index_step, so the index is multiplied back: with a step
        // of 4 the third kept sample stands at sample 8.
        const auto x_of = [&](std::size_t i) { return x_at(from + double(i * step) * per_sample); };
        // A polyline with one point draws no line, hence the circle. A trace that kept no samples
        // draws nothing.
        if (t.kept.size() == 1) {
            svg << "<circle cx=\"" << number(x_of(0)) << "\" cy=\"" << number(y_of(scaled(axes, t.channel, t.kept[0])))
                << "\" r=\"3\" fill=\"" << colour << "\" data-read=\"" << t.read << "\"/>\n";
        } else if (!t.kept.empty()) {
            svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.2\" data-read=\"" << t.read
                << "\" points=\"";
            for (std::size_t i = 0; i < t.kept.size(); ++i) {
                svg << (i == 0 ? "" : " ") << number(x_of(i)) << ',' << number(y_of(scaled(axes, t.channel, t.kept[i])));
            }
            svg << "\"/>\n";
        }
    }
    for (std::size_t c = 0; c < channels; ++c) {
        // Rows are 18 pixels apart, and the colour line sits 4 above the baseline to meet the
        // middle of the text.
        const double legend_y = top + 14 + 18 * double(c);
        svg << "<line x1=\"" << legend_x << "\" y1=\"" << legend_y - 4 << "\" x2=\"" << legend_x + 20 << "\" y2=\""
            << legend_y - 4 << "\" stroke=\"" << colours[c % 2] << "\" stroke-width=\"2\"/>"
            << "<text x=\"" << legend_x + 26 << "\" y=\"" << legend_y << "\">" << xml_escape(legends[c]) << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace kalvesta::cli
