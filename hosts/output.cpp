/*
 * Turns call results into the tool's printed lines, writes the plot file and settles the exit
 * status. describe_outcome has to run before print_filled or print_read_brief if they are to show
 * meanings and cut channels, because it stores both in the Outcome they read. The printers take
 * any stream and share two helpers, one for byte buffers and one for channel summaries. Standard
 * output gets its own buffer wrapper, installed first by watch_standard_output and asked at the
 * end by checked_output_status.
 */
#include "output.h"

#include "library.h"
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace kalvesta::cli {
namespace {

// Two digits and the terminator fit in the four characters; the zero padding keeps every byte two
// digits wide, so 10 gives "0a".
std::string hex_byte(std::uint8_t b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", b);
    return text;
}

// Gives exactly one character per byte, so the text can be matched against the hex: 41 00 42
// becomes "A.B". Control bytes and bytes from 0x7F up turn into dots and cannot disturb a
// terminal.
std::string printable(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
    }
    return text;
}

// The count in brackets is the full size, while hex and quoted text both stop at 64 bytes; " ..."
// marks the cut. An empty buffer ends after "(0 bytes):".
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
        out << "  \""
            << printable({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), shown))})
            << '"';
    }
    out << '\n';
}

// The channel number is printed as given, so callers pass it counted from 1.
void print_summary(std::ostream& out, std::size_t channel, const ChannelSummary& summary) {
    out << "  channel " << channel << ": " << summary.count << " samples";
    // An empty summary stops at its count: the mean would divide by zero, and there is no sample
    // for a minimum or maximum to come from.
    if (summary.count != 0) {
        char mean_text[32];
        std::snprintf(mean_text, sizeof mean_text, "%.1f", summary.sum / static_cast<double>(summary.count));
        out << ", min " << summary.low << ", max " << summary.high << ", mean " << mean_text << ", first";
        for (std::int16_t s : summary.first) {
            out << ' ' << s;
        }
    }
    out << '\n';
}

// Picks the unit by magnitude, with the sign ignored: 0.00025 gives 250 µs, 0.02 gives 20 ms and 3
// gives 3 s. Zero is tested apart so that it reads "0 s" and not a count of microseconds.
std::string seconds_text(double seconds) {
    char text[48];
    if (seconds != 0 && std::abs(seconds) < 1e-3) {
        std::snprintf(text, sizeof text, "%.6g \xC2\xB5s", seconds * 1e6);
    } else if (seconds != 0 && std::abs(seconds) < 1) {
        std::snprintf(text, sizeof text, "%.6g ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.6g s", seconds);
    }
    return text;
}

// The header's meaning on one line: what the description says, or that it says nothing.
void print_header_meaning(std::ostream& out, const Outcome& outcome) {
    if (outcome.description == nullptr) {
        out << "  (raw: no board description)\n";
        return;
    }
    const kalvesta::hosts::RecordMeaning& m = outcome.record_meaning;
    std::string said;
    // Puts the comma before every part but the first, so parts can be left out in any combination.
    const auto add = [&](const std::string& part) { said += (said.empty() ? "" : ", ") + part; };
    if (m.samples) {
        add(std::to_string(*m.samples) + " samples announced");
    }
    if (m.read) {
        add("read " + std::to_string(*m.read));
    }
    if (m.period_s) {
        add("period " + seconds_text(*m.period_s));
    }
    if (m.first_sample_s) {
        add("first sample at " + seconds_text(*m.first_sample_s));
    }
    // Bounded by both lists, since the record may have fewer channels than the meaning has units.
    for (std::size_t c = 0; c < outcome.channels.size() && c < m.units.size(); ++c) {
        add("channel " + std::to_string(c + 1) + " " + kalvesta::hosts::unit_label(m.units[c]));
    }
    out << "  header says (" << outcome.description->board << "): " << (said.empty() ? "nothing described" : said)
        << '\n';
}

// Summarises one record on its own; print_collected instead gets summaries gathered over several
// reads.
void print_samples(std::ostream& out, std::size_t channel, const std::vector<std::int16_t>& samples) {
    ChannelSummary summary;
    summary.add(samples);
    print_summary(out, channel, summary);
}

} // namespace

// Each line is an export's usage, then, after the arrow, what the call fills in. An argument kind
// without a case leaves its text empty and is left out, and an export that fills nothing gets no
// arrow.
void print_export_list(std::ostream& out) {
    for (const ExportSpec& signature : all_exports()) {
        out << usage_of(signature);
        std::string fills;
        for (const ArgSpec& arg : signature.args) {
            std::string what;
            switch (arg.kind) {
            case ArgKind::result_words: what = std::to_string(arg.size) + " result words"; break;
            case ArgKind::block_record:
                // The USB word count appears only where it differs: size 7 with size_usb 6 reads
                // "block record, 7 header words (6 on USB)".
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

// Success depends on the export as well as the code, so is_success decides the wording for
// KALVESTA_OK and for codes without a name here. Code 3, where it is no success, gives "board
// status 3, passed through: the call failed".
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

// Repeats the arguments as typed, not as parsed. The call's signature must be set, as it is
// dereferenced unchecked.
void print_result_line(std::ostream& out, const CallLine& call, std::int32_t code) {
    out << call.signature->name;
    for (const std::string& arg : call.typed_text) {
        out << ' ' << arg;
    }
    out << " -> " << code << " (" << result_meaning(*call.signature, code) << ")\n";
}

// Keeps the description pointer in the outcome, where print_header_meaning later reads the board
// name through it, so the description must outlive the outcome. A null pointer stands for no
// description.
void describe_outcome(Outcome& outcome, const ExportSpec& signature, const kalvesta::hosts::BoardDescription* description,
                      kalvesta::hosts::CardKind card) {
    outcome.description = description;
    outcome.meanings = kalvesta::hosts::result_meaning(description, signature.name, outcome.words);
    if (!outcome.has_record) {
        return;
    }
    // The record meaning must be set before the channels are cut, because shown_samples takes the
    // length from it.
    if (const auto family = record_family_of(signature)) {
        outcome.record_meaning = kalvesta::hosts::record_meaning(description, *family, card, outcome.header);
    }
    // Relies on shown_samples returning no more than the size it is given: resize would fill up a
    // larger count with zero samples that were never delivered.
    for (auto& channel : outcome.channels) {
        channel.resize(kalvesta::hosts::shown_samples(outcome.record_meaning, channel.size()));
    }
}

// Each section has its own flag in the outcome and is skipped when that is unset. words_written
// runs parallel to words and must be at least as long.
void print_filled(std::ostream& out, const Outcome& outcome) {
    for (std::size_t i = 0; i < outcome.words.size(); ++i) {
        out << "  result word " << i << ": ";
        if (!outcome.words_written[i]) {
            out << "(not written)\n";
            continue;
        }
        out << outcome.words[i];
        // There may be fewer meanings than words, or none at all; a word without one is printed as
        // raw.
        const kalvesta::hosts::ResultValue* meaning = i < outcome.meanings.size() ? &outcome.meanings[i] : nullptr;
        if (meaning == nullptr || meaning->name == "raw") {
            out << " (raw)\n";
        } else if (meaning->unit) {
            // With a unit, the converted value stands beside the raw word, to six significant
            // digits.
            char value[48];
            std::snprintf(value, sizeof value, "%.6g", meaning->value);
            out << " (" << meaning->name << ": " << value << ' ' << meaning->unit->symbol << ")\n";
        } else {
            out << " (" << meaning->name << ")\n";
        }
    }
    if (outcome.has_record) {
        out << "  header words:";
        for (std::int32_t w : outcome.header) {
            out << ' ' << w;
        }
        out << '\n';
        print_header_meaning(out, outcome);
        for (std::size_t c = 0; c < outcome.channels.size(); ++c) {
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
        // A null reply is reported with its size, which keeps it apart from a reply of zero bytes.
        // A real reply is taken from the same bytes field as a byte buffer.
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

// Two channels of 100 samples end the line with "samples: 100, 100". A call without a record has
// no short form and is printed in full.
void print_read_brief(std::ostream& out, const Outcome& outcome) {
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

// Replaces an existing file. If opening fails, the stream stays in its failed state, the writes do
// nothing and the result is false.
bool write_svg(const std::string& path, const std::string& title, const Collected& collected,
               const PlotAxes& axes) {
    std::ofstream file(path, std::ios::trunc);
    file << svg_plot(title, collected, axes);
    // Flushed before the check, since a write error on buffered data would otherwise first show in
    // the destructor, after the result is returned.
    file.flush();
    return file.good();
}

namespace {

// Passes everything on to standard output's own buffer and remembers whether the first
// write that failed met a closed pipe: later calls (the board's close, a file written)
// change the system's error before the tool ends.
class FirstErrorBuffer : public std::streambuf {
  public:
    // Borrows the inner buffer and does not own it. No put area is set up here, so every character
    // goes through overflow or xsputn and a failure is seen at the write that met it.
    explicit FirstErrorBuffer(std::streambuf* inner) : inner_(inner) {}
    [[nodiscard]] bool closed_pipe() const { return closed_pipe_; }

  protected:
    int_type overflow(int_type c) override {
        // An end-of-file argument carries no character to write; the answer only has to differ
        // from end-of-file to mean success.
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const int_type put = inner_->sputc(traits_type::to_char_type(c));
        if (traits_type::eq_int_type(put, traits_type::eof())) {
            note();
        }
        return put;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::streamsize put = inner_->sputn(text, count);
        // A short count is how sputn reports failure.
        if (put < count) {
            note();
        }
        return put;
    }
    // The inner buffer may hold text back, so a full disk or closed pipe can first show up here.
    int sync() override {
        const int result = inner_->pubsync();
        if (result != 0) {
            note();
        }
        return result;
    }

  private:
    // Has to run straight after the failing call, before anything else changes the system's error.
    // Later failures leave the first answer standing.
    void note() {
        if (!failed_) {
            failed_ = true;
            closed_pipe_ = last_write_met_a_closed_pipe();
        }
    }
    std::streambuf* inner_;
    bool failed_ = false;
    bool closed_pipe_ = false;
};

// Wraps whatever buffer std::cout has at the first call and returns the same object from then on,
// so watching twice does not wrap the wrapper in itself.
FirstErrorBuffer& standard_output() {
    // Never destroyed: the streams' own clean-up flushes std::cout at exit, after every
    // static of this file is gone.
    static FirstErrorBuffer* const buffer = new FirstErrorBuffer(std::cout.rdbuf());
    return *buffer;
}

} // namespace

// Setting the buffer also clears the error state of std::cout, so a failure before this call would
// be forgotten.
void watch_standard_output() { std::cout.rdbuf(&standard_output()); }

// Flushes first, so that text still buffered can fail while the status can change. The stream's
// failure state lasts, so an early lost write counts too, and 1 then replaces whatever status was
// given.
int checked_output_status(int status) {
    std::cout.flush();
    if (std::cout.fail()) {
        // Quiet for a closed pipe, as a program that SIGPIPE ends.
        if (!standard_output().closed_pipe()) {
            std::cerr << "kalvesta-cli: cannot write to standard output\n";
        }
        return 1;
    }
    return status;
}

} // namespace kalvesta::cli
