/*
 * Turns call results into text on a stream and collected samples into an SVG file.
 * print_result_line echoes a call with the reading of its code from result_meaning, and
 * print_filled prints whichever parts of the Outcome are flagged as present. Samples of one call
 * and of a repeated call both end in print_summary, so their channel lines look alike. The
 * functions keep no state of their own: the printers write to the stream they are given, write_svg
 * opens its own file, and checked_output_status settles the exit status once all output to
 * std::cout is done.
 */
#include "output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace kalvesta_cli {
namespace {

// Two hex digits and the terminating null need three of the four chars; 10 gives "0a" and 255
// gives "ff".
std::string hex_byte(std::uint8_t b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", b);
    return text;
}

// One character comes out for each byte, so positions match the hex dump: 0x41 0x00 0x42 becomes
// "A.B". Quotes and backslashes are not escaped.
std::string printable(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
    }
    return text;
}

// The label carries the full size while the hex and the quoted text stop at 64 bytes. For 100
// bytes it prints "(100 bytes)", 64 hex pairs, " ..." and 64 characters; for none, just "(0
// bytes):".
void print_bytes(std::ostream& out, const char* label, const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t shown = 64;
    out << "  " << label << " (" << bytes.size() << " byte" << (bytes.size() == 1 ? "" : "s") << "):";
    for (std::size_t i = 0; i < std::min(bytes.size(), shown); ++i) {
        out << ' ' << hex_byte(bytes[i]);
    }
    if (bytes.size() > shown) {
        out << " ...";
    }
    if (!bytes.empty()) {
        // The braces build a temporary vector of the same leading bytes that were dumped in hex.
        out << "  \""
            << printable({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), shown))})
            << '"';
    }
    out << '\n';
}

void print_summary(std::ostream& out, std::size_t channel, const ChannelSummary& summary) {
    out << "  channel " << channel << ": " << summary.count << " samples";
    // An empty channel has no mean, so this test also guards the division below; such a line ends
    // after "0 samples".
    if (summary.count != 0) {
        char mean_text[32];
        // Dividing as double keeps the fraction: a sum of 7 over 2 samples prints as 3.5.
        std::snprintf(mean_text, sizeof mean_text, "%.1f", summary.sum / static_cast<double>(summary.count));
        out << ", min " << summary.low << ", max " << summary.high << ", mean " << mean_text << ", first";
        for (std::int16_t s : summary.first) {
            out << ' ' << s;
        }
    }
    out << '\n';
}

void print_samples(std::ostream& out, std::size_t channel, const std::vector<std::int16_t>& samples) {
    // A throwaway summary lets a single call share the line format of a repeated one.
    ChannelSummary summary;
    summary.add(samples);
    print_summary(out, channel, summary);
}

// Works through the input once, so the ampersands it adds are not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". Bytes of multibyte UTF-8 characters pass through unchanged.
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
    // The span must be above zero for the logarithm. A span of 900 in 8 parts gives raw 112.5 and
    // power 100, and 2 is the first factor that reaches it, so the step is 200.
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power) {
            return factor * power;
        }
    }
    // Reached when raw lies above 5 times the power: 4095 in 6 parts is 682.5, so the step is
    // 1000.
    return 10.0 * power;
}

// Six significant digits hide binary rounding noise in labels and coordinates, so 0.1 + 0.2 prints
// as 0.3.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

void print_export_list(std::ostream& out) {
    for (const ExportSpec& signature : all_exports()) {
        out << usage_of(signature);
        // Gathers what the call fills in, in argument order; 3 result words and a text give "  ->
        // 3 result words, text".
        std::string fills;
        for (const ArgSpec& arg : signature.args) {
            std::string what;
            switch (arg.kind) {
            case ArgKind::result_words: what = std::to_string(arg.size) + " result words"; break;
            case ArgKind::block_record:
                // The USB size is mentioned only where it differs from the usual header size.
                what = "block record, " + std::to_string(arg.size) + " header words" +
                       (arg.size_usb != arg.size ? " (" + std::to_string(arg.size_usb) + " on USB)" : "") +
                       (arg.channels == 2 ? ", two channels" : "");
                break;
            case ArgKind::data_record:
                what = "data record, " + std::to_string(arg.size) + " header word, byte samples";
                break;
            case ArgKind::roll_record: what = "rolling record"; break;
            case ArgKind::roll_record_v1v2: what = "two-channel rolling record"; break;
            case ArgKind::text_out: what = "text"; break;
            case ArgKind::bytes_out: what = "byte buffer"; break;
            case ArgKind::serial_reply: what = "serial reply"; break;
            case ArgKind::driver_count: what = "driver count"; break;
            // Other argument kinds leave what empty and so add nothing to the list.
            default: break;
            }
            if (!what.empty()) {
                fills += (fills.empty() ? "" : ", ") + what;
            }
        }
        if (!fills.empty()) {
            out << "  -> " << fills;
        }
        out << '\n';
    }
}

// The named codes are matched first, and the signature then decides whether KALVESTA_OK or a board
// status counts as success. Code 3, if no named constant has that value, reads "board status 3:
// success" for one export and "board status 3, passed through: the call failed" for another.
std::string result_meaning(const ExportSpec& signature, std::int32_t code) {
    switch (code) {
    case KALVESTA_OK: return is_success(signature, code) ? "KALVESTA_OK: success" : "KALVESTA_OK";
    case KALVESTA_BAD_ARGUMENT: return "KALVESTA_BAD_ARGUMENT: bad channel or argument, nothing sent";
    case KALVESTA_NULL_OR_COUNT: return "KALVESTA_NULL_OR_COUNT: null pointer or element count out of range";
    case KALVESTA_EXCHANGE_FAILED:
        return "KALVESTA_EXCHANGE_FAILED: the exchange failed, the board reported a general error, or no board";
    default:
        return "board status " + std::to_string(code) +
               (is_success(signature, code) ? ": success" : ", passed through: the call failed");
    }
}

// call.signature is dereferenced without a test, so it must point to an export.
void print_result_line(std::ostream& out, const CallLine& call, std::int32_t code) {
    out << call.signature->name;
    for (const std::string& arg : call.typed_text) {
        out << ' ' << arg;
    }
    out << " -> " << code << " (" << result_meaning(*call.signature, code) << ")\n";
}

// The parts are tested independently, so one outcome can print several of them. words_written runs
// parallel to words and must be at least as long.
void print_filled(std::ostream& out, const Outcome& outcome) {
    for (std::size_t i = 0; i < outcome.words.size(); ++i) {
        out << "  result word " << i << ": ";
        if (outcome.words_written[i]) {
            out << outcome.words[i] << '\n';
        } else {
            out << "(not written)\n";
        }
    }
    if (outcome.has_record) {
        out << "  header words:";
        for (std::int32_t w : outcome.header) {
            out << ' ' << w;
        }
        out << '\n';
        for (std::size_t c = 0; c < outcome.channels.size(); ++c) {
            // Channels are stored from 0 but shown from 1.
            print_samples(out, c + 1, outcome.channels[c]);
        }
    }
    if (outcome.has_text) {
        out << "  text: \"" << outcome.text << "\"\n";
    }
    if (outcome.has_bytes) {
        print_bytes(out, outcome.bytes_cut ? "bytes, trailing zero bytes not shown" : "bytes", outcome.bytes);
    }
    if (outcome.has_serial) {
        // A null reply is told apart from an empty one, which would print as "serial reply (0
        // bytes):". The reply shares the bytes field with the byte buffer above.
        if (outcome.serial_reply_null) {
            out << "  serial reply: none (size " << outcome.serial_size << ")\n";
        } else {
            print_bytes(out, "serial reply", outcome.bytes);
        }
    }
    if (outcome.has_driver_count) {
        out << "  drivers found: " << outcome.driver_count << '\n';
    }
}

void print_read_brief(std::ostream& out, const Outcome& outcome) {
    // Without a record there is nothing to shorten, so the outcome is printed in full. With one,
    // only the header words and sample counts appear, as in "  header words: 4 1; samples: 512,
    // 512".
    if (!outcome.has_record) {
        print_filled(out, outcome);
        return;
    }
    out << "  header words:";
    for (std::int32_t w : outcome.header) {
        out << ' ' << w;
    }
    out << "; samples:";
    for (std::size_t c = 0; c < outcome.channels.size(); ++c) {
        out << (c == 0 ? " " : ", ") << outcome.channels[c].size();
    }
    out << '\n';
}

void print_collected(std::ostream& out, const Collected& collected, std::uint32_t reads) {
    out << "  collected over " << reads << " reads:\n";
    for (std::size_t c = 0; c < collected.summaries.size(); ++c) {
        print_summary(out, c + 1, collected.summaries[c]);
    }
}

bool write_svg(const std::string& path, const std::string& title, const Collected& collected) {
    constexpr double width = 900, height = 420;
    constexpr double left = 80, right = 130, top = 40, bottom = 60;
    // Leaves a plot area of 690 by 320; the 130 on the right is room for the legend.
    constexpr double plot_w = width - left - right, plot_h = height - top - bottom;
    constexpr const char* colours[] = {"#1f5fbf", "#c0392b"};

    std::size_t count = 1;
    double low = 0, high = 0;
    bool any = false;
    for (const auto& channel : collected.channels) {
        // Kept samples stand index_step apart, so 100 of them at a step of 4 cover (100 - 1) * 4 +
        // 1 = 397 indexes. The empty test keeps size() - 1 from wrapping around.
        count = std::max(count, channel.empty() ? 0 : (channel.size() - 1) * collected.index_step + 1);
        for (std::int16_t s : channel) {
            // The first sample replaces the starting zeros, so samples from 100 to 200 give
            // exactly that range and not 0 to 200.
            low = any ? std::min(low, double(s)) : s;
            high = any ? std::max(high, double(s)) : s;
            any = true;
        }
    }
    // Samples are whole numbers, so this means they are all equal or there are none. Widening
    // keeps y_of from dividing by zero: all 5 becomes 4 to 6.
    if (high - low < 1) {
        low -= 1;
        high += 1;
    }
    const double x_span = count > 1 ? double(count - 1) : 1.0;
    auto x_of = [&](double index) { return left + index / x_span * plot_w; };
    // SVG's y grows downwards, so high lands on the top edge at 40 and low on the bottom edge at
    // 360.
    auto y_of = [&](double value) { return top + (high - value) / (high - low) * plot_h; };

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << left + plot_w / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">"
        << xml_escape(title) << "</text>\n"
        << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plot_w << "\" height=\"" << plot_h
        << "\" fill=\"none\" stroke=\"#444\"/>\n";

    const double x_step = tick_step(x_span, 8);
    // The small tolerance keeps a last tick that rounding has pushed just past the end.
    for (double t = 0; t <= x_span + 1e-9; t += x_step) {
        svg << "<line x1=\"" << number(x_of(t)) << "\" y1=\"" << top + plot_h << "\" x2=\"" << number(x_of(t))
            << "\" y2=\"" << top + plot_h + 5 << "\" stroke=\"#444\"/>"
            << "<text x=\"" << number(x_of(t)) << "\" y=\"" << top + plot_h + 18 << "\" text-anchor=\"middle\">"
            << number(t) << "</text>\n";
    }
    const double y_step = tick_step(high - low, 6);
    // Starts at the first multiple of the step not below low: with low -120 and a step of 100 that
    // is -100.
    for (double t = std::ceil(low / y_step) * y_step; t <= high + 1e-9; t += y_step) {
        svg << "<line x1=\"" << left - 5 << "\" y1=\"" << number(y_of(t)) << "\" x2=\"" << left + plot_w << "\" y2=\""
            << number(y_of(t)) << "\" stroke=\"#ddd\"/>"
            << "<text x=\"" << left - 8 << "\" y=\"" << number(y_of(t) + 4) << "\" text-anchor=\"end\">" << number(t)
            << "</text>\n";
    }
    svg << "<text x=\"" << left + plot_w / 2 << "\" y=\"" << height - 15
        << "\" text-anchor=\"middle\">sample index</text>\n"
        << "<text x=\"18\" y=\"" << top + plot_h / 2 << "\" text-anchor=\"middle\" transform=\"rotate(-90 18 "
        << top + plot_h / 2 << ")\">raw value</text>\n";

    for (std::size_t c = 0; c < collected.channels.size(); ++c) {
        const auto& channel = collected.channels[c];
        const char* colour = colours[c % 2];
        svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.2\" points=\"";
        for (std::size_t i = 0; i < channel.size(); ++i) {
            svg << (i == 0 ? "" : " ") << number(x_of(double(i * collected.index_step))) << ','
                << number(y_of(channel[i]));
        }
        svg << "\"/>\n";
        // Legend rows are 18 apart: 54 for the first channel, 72 for the second.
        const double legend_y = top + 14 + 18 * double(c);
        svg << "<line x1=\"" << left + plot_w + 12 << "\" y1=\"" << legend_y - 4 << "\" x2=\"" << left + plot_w + 32
            << "\" y2=\"" << legend_y - 4 << "\" stroke=\"" << colour << "\" stroke-width=\"2\"/>"
            << "<text x=\"" << left + plot_w + 38 << "\" y=\"" << legend_y << "\">channel " << c + 1 << " ("
            << collected.summaries[c].count << ")</text>\n";
    }
    svg << "</svg>\n";

    // The picture is complete in memory before the file is opened, and an existing file is
    // replaced.
    std::ofstream file(path, std::ios::trunc);
    file << svg.str();
    // Flushing first brings buffered write errors into the state that good() reports; a failed
    // open shows there too.
    file.flush();
    return file.good();
}

// Call it after the last output. A failure of std::cout at any earlier point stays set unless
// cleared, so it is caught here too and replaces the given status with 1.
int checked_output_status(int status) {
    std::cout.flush();
    if (std::cout.fail()) {
        std::cerr << "kalvesta-cli: cannot write to standard output\n";
        return 1;
    }
    return status;
}

} // namespace kalvesta_cli
