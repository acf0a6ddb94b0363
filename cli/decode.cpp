#include "decode.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>

#include "call_line.h"
#include "collected.h"
#include "decode_table.h"
#include "output.h"
#include "record_axes.h"

namespace kalvesta_cli {
namespace {

using kalvesta::drivers::DriverCall;
using kalvesta::drivers::RecordedCall;

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// A send and the fetch that took its reply, or one call of another kind.
struct Exchange {
    const RecordedCall* send = nullptr; // or the lone call
    const RecordedCall* fetch = nullptr;
    ExportGuess guess;
};

std::vector<Exchange> exchanges_of(const std::vector<RecordedCall>& calls) {
    std::vector<Exchange> exchanges;
    for (size_t i = 0; i < calls.size(); ++i) {
        Exchange e;
        e.send = &calls[i];
        if (calls[i].call == DriverCall::SendMeasBoardCmd) {
            if (calls[i].command) {
                e.guess = export_of(*calls[i].command);
            } else {
                e.guess.names = "(no command block)";
            }
            if (i + 1 < calls.size() && calls[i + 1].call == DriverCall::GetMeasBoardResult) {
                e.fetch = &calls[++i];
            }
        } else if (calls[i].call == DriverCall::GetMeasBoardResult) {
            e.guess.names = "(a fetch without its send)";
        } else {
            e.guess.names =
                std::string(kalvesta::drivers::call_name(calls[i].call)) + " (" + lifecycle_export(calls[i].call) + ")";
        }
        exchanges.push_back(std::move(e));
    }
    return exchanges;
}

struct Columns {
    std::string line, time_ms, name, command_class, code, data_size, status, reply, result;
};

Columns columns_of(const Exchange& e) {
    Columns c;
    const RecordedCall& s = *e.send;
    c.line = std::to_string(s.line);
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", static_cast<double>(s.time_us) / 1000.0);
    c.time_ms = time;
    c.name = e.guess.names;
    if (s.command) {
        c.command_class = std::to_string(s.command->Class);
        c.code = std::to_string(s.command->Code);
        c.data_size = std::to_string(s.command->DataSize);
    }
    if (s.status) {
        c.status = std::to_string(s.status->Status_General) + "/" + std::to_string(s.status->Status_Comm) + "/" +
                   std::to_string(s.status->Received_Data_Size);
    }
    const RecordedCall* fetch = s.call == DriverCall::GetMeasBoardResult ? &s : e.fetch;
    c.reply = fetch != nullptr ? std::to_string(fetch->reply.size()) : "";
    if (s.call == DriverCall::SendMeasBoardCmd) {
        c.result = "send " + std::to_string(s.result) +
                   (e.fetch != nullptr ? ", fetch " + std::to_string(e.fetch->result) : "");
    } else if (s.call == DriverCall::EnumMeasDrivers && s.count) {
        c.result = std::to_string(s.result) + " (count " + std::to_string(*s.count) + ")";
    } else {
        c.result = std::to_string(s.result);
    }
    return c;
}

void print_table(std::ostream& out, const std::vector<Exchange>& exchanges) {
    char row[400];
    std::snprintf(row, sizeof row, "%5s %10s  %-44s %5s %4s %5s  %-14s %6s  %s\n", "line", "time ms", "export", "class",
                  "code", "size", "status g/c/n", "reply", "result");
    out << row;
    for (const Exchange& e : exchanges) {
        const Columns c = columns_of(e);
        std::snprintf(row, sizeof row, "%5s %10s  %-44s %5s %4s %5s  %-14s %6s  %s\n", c.line.c_str(),
                      c.time_ms.c_str(), c.name.c_str(), c.command_class.c_str(), c.code.c_str(), c.data_size.c_str(),
                      c.status.empty() ? "-" : c.status.c_str(), c.reply.empty() ? "-" : c.reply.c_str(),
                      c.result.c_str());
        out << row;
    }
}

bool write_table_csv(const std::string& path, const std::vector<Exchange>& exchanges) {
    std::ofstream file(path, std::ios::trunc);
    file << "line,time_us,export,class,code,data_size,status_general,status_comm,received_size,reply_bytes,"
            "send_result,fetch_result\n";
    for (const Exchange& e : exchanges) {
        const RecordedCall& s = *e.send;
        const RecordedCall* fetch = s.call == DriverCall::GetMeasBoardResult ? &s : e.fetch;
        file << s.line << ',' << s.time_us << ",\"" << e.guess.names << "\",";
        if (s.command) {
            file << int{s.command->Class} << ',' << int{s.command->Code} << ',' << s.command->DataSize;
        } else {
            file << ",,";
        }
        file << ',';
        if (s.status) {
            file << s.status->Status_General << ',' << s.status->Status_Comm << ',' << s.status->Received_Data_Size;
        } else {
            file << ",,";
        }
        file << ',' << (fetch != nullptr ? std::to_string(fetch->reply.size()) : "") << ',';
        file << (fetch == &s ? "" : std::to_string(s.result)) << ','
             << (fetch != nullptr ? std::to_string(fetch->result) : "") << '\n';
    }
    file.flush();
    return file.good();
}

int32_t word_at(const std::vector<uint8_t>& bytes, size_t word) {
    int32_t value = 0;
    if (4 * word + 4 <= bytes.size()) {
        std::memcpy(&value, bytes.data() + 4 * word, sizeof value);
    }
    return value;
}

std::vector<int16_t> samples_at(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i < count && from + 2 * i + 2 <= bytes.size(); ++i) {
        int16_t value = 0;
        std::memcpy(&value, bytes.data() + from + 2 * i, sizeof value);
        samples.push_back(value);
    }
    return samples;
}

struct Plotted {
    Collected samples;
    kalvesta_host::SampleAxes axes; // what the reply's header says of time and units
};

// The samples of a block or rolling reply, channel by channel, as the library reads them.
std::optional<Plotted> samples_of(const Exchange& e, const std::string& card) {
    constexpr size_t header = 36;
    constexpr size_t second_half = 1000; // where channel 2 starts in a two-channel data part
    if (e.fetch == nullptr || e.fetch->reply.size() < header) {
        return std::nullopt;
    }
    const std::vector<uint8_t>& reply = e.fetch->reply;
    const kalvesta_host::CardKind kind = kalvesta_host::card_kind_started_as(card);
    const bool usb = kind != kalvesta_host::CardKind::isa;
    const size_t roll_header = kind == kalvesta_host::CardKind::usb_jov ? 40 : header;
    std::vector<int32_t> words;
    for (size_t w = 0; w < roll_header / 4; ++w) {
        words.push_back(word_at(reply, w));
    }
    const std::span<const int32_t> block_header(words.data(), 6); // as much as a block export copies
    std::vector<std::vector<int16_t>> channels;
    Plotted plotted;
    switch (e.guess.form) {
    case ReplyForm::block:
        channels = {samples_at(reply, header, kalvesta_host::block_samples(block_header, (reply.size() - header) / 2))};
        plotted.axes = kalvesta_host::block_axes(block_header);
        break;
    case ReplyForm::block_v1v2: {
        const size_t each = kalvesta_host::block_samples(block_header, second_half / 2);
        channels = {samples_at(reply, header, each), samples_at(reply, header + second_half, each)};
        plotted.axes = kalvesta_host::block_axes(block_header);
        break;
    }
    case ReplyForm::roll: {
        const int32_t count = word_at(reply, usb ? 3 : 2);
        channels = {samples_at(reply, roll_header, count > 0 ? static_cast<size_t>(count) : 0)};
        plotted.axes = kalvesta_host::rolling_axes(words, kind);
        break;
    }
    case ReplyForm::roll_v1v2: {
        const int32_t first = word_at(reply, usb ? 3 : 2);
        const int32_t second = word_at(reply, usb ? 7 : 5);
        channels = {samples_at(reply, roll_header, first > 0 ? static_cast<size_t>(first) : 0),
                    samples_at(reply, roll_header + second_half, second > 0 ? static_cast<size_t>(second) : 0)};
        plotted.axes = kalvesta_host::rolling_axes(words, kind);
        break;
    }
    default: return std::nullopt;
    }
    // Through the tool's own collecting, as a read's samples are, so that the plot is drawn
    // alike.
    Outcome outcome;
    outcome.channels = std::move(channels);
    plotted.samples.add(outcome);
    return plotted;
}

// The exchange at a line (its send or its fetch), else the last one with a block or rolling reply.
const Exchange* plotted(const std::vector<Exchange>& exchanges, std::optional<size_t> line, const std::string& card) {
    const Exchange* found = nullptr;
    for (const Exchange& e : exchanges) {
        const bool at_line = line && (e.send->line == *line || (e.fetch != nullptr && e.fetch->line == *line));
        if ((line && at_line) || (!line && samples_of(e, card))) {
            found = &e;
        }
    }
    return found;
}

int usage(const std::string& message) {
    std::cerr << "kalvesta-cli: " << message << '\n';
    return exit_usage;
}

} // namespace

int decode_command(const std::vector<std::string>& args, const std::string& card) {
    std::string file_name, csv, plot;
    std::optional<size_t> line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--csv" || word == "--plot" || word == "--line") {
            if (i + 1 == args.size()) {
                return usage(word + " needs a value");
            }
            const std::string& value = args[++i];
            if (word == "--line") {
                const auto n = parse_integer(value, 1, INT32_MAX);
                if (!n) {
                    return usage("--line needs a line number, not '" + value + "'");
                }
                line = static_cast<size_t>(*n);
            } else {
                (word == "--csv" ? csv : plot) = value;
            }
        } else if (file_name.empty()) {
            file_name = word;
        } else {
            return usage("decode takes one recording");
        }
    }
    if (file_name.empty()) {
        return usage("decode needs a recording (decode FILE [--csv FILE] [--plot FILE.svg [--line N]])");
    }
    std::ifstream file(file_name, std::ios::binary);
    if (!file) {
        return usage("cannot read '" + file_name + "'");
    }
    const kalvesta::drivers::Recording recording = kalvesta::drivers::read_recording(file, file_name);
    const auto& h = recording.header;
    // No header read: the file is no recording, and there is no table to show.
    if (!recording.damage.empty() && recording.calls.empty() && h.platform.empty() && h.started.empty()) {
        return usage(recording.damage);
    }
    const std::vector<Exchange> exchanges = exchanges_of(recording.calls);
    using kalvesta::drivers::printable; // the header's texts are the recording's, not ours
    std::cout << "recording of " << printable(h.driver_path) << " (" << h.driver_size << " bytes) on "
              << printable(h.platform) << ", started " << printable(h.started) << ", recorder " << printable(h.recorder)
              << ": " << recording.calls.size() << " calls\n";
    print_table(std::cout, exchanges);
    int status = 0;
    if (!csv.empty() && !write_table_csv(csv, exchanges)) {
        return usage("cannot write '" + csv + "'");
    }
    if (!plot.empty()) {
        const Exchange* e = plotted(exchanges, line, card);
        const auto samples = e != nullptr ? samples_of(*e, card) : std::nullopt;
        if (!samples) {
            std::cerr << "kalvesta-cli: " << (line ? "line " + std::to_string(*line) + " holds" : "the recording holds")
                      << " no block or rolling reply to plot\n";
            status = exit_failed;
        } else if (!write_svg(plot, e->guess.names + ", line " + std::to_string(e->fetch->line), samples->samples,
                              samples->axes)) {
            return usage("cannot write '" + plot + "'");
        } else {
            std::cout << "plot of line " << e->fetch->line << " (" << e->guess.names << ") written to " << plot << '\n';
        }
    }
    if (!recording.damage.empty()) {
        std::cerr << "kalvesta-cli: " << recording.damage << "; the rows above are the calls before it\n";
        status = exit_failed;
    }
    return status;
}

} // namespace kalvesta_cli
