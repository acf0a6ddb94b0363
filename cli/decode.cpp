/*
 * Reads a recording of driver calls, pairs the calls into exchanges and prints these as a table,
 * with a CSV copy and an SVG plot of one reply on request. decode_command checks every argument
 * before it opens the recording, prints the table, then settles which board description applies,
 * since only the plot uses it. For the plot, plotted picks an exchange and samples_of turns its
 * reply into channels and axes, reading bytes through the bounds-checked word_at and samples_at.
 * Exit status 2 covers wrong usage and files that cannot be read or written; 1 means a damaged
 * recording or a plot without samples.
 */
#include "decode.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>

#include "call_line.h"
#include "collected.h"
#include "exchanges.h"
#include "output.h"
#include "board_description.h"
#include "exports_table.h"
#include "plot.h"
#include "records.h"
#include "session.h"

namespace kalvesta::cli {
namespace {

using kalvesta::drivers::DriverCall;
using kalvesta::drivers::RecordedCall;

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

void print_table(std::ostream& out, const std::vector<Exchange>& exchanges) {
    // snprintf cuts a row at 399 characters, whatever the length of the export names. The heading
    // and the rows use the same field widths, so a change to one format needs the same change in
    // the other.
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

// Gives every exchange the same twelve fields, leaving empty those it has no value for. A file
// that cannot be opened needs no check of its own: the writes then do nothing and the final good()
// returns false.
bool write_table_csv(const std::string& path, const std::vector<Exchange>& exchanges) {
    std::ofstream file(path, std::ios::trunc);
    file << "line,time_us,export,class,code,data_size,status_general,status_comm,received_size,reply_bytes,"
            "send_result,fetch_result\n";
    for (const Exchange& e : exchanges) {
        const RecordedCall& s = *e.send;
        // A result call that stands as its own send counts as the fetch. Its result then goes into
        // fetch_result and send_result stays empty, so one call is not shown as two.
        const RecordedCall* fetch = s.call == DriverCall::GetMeasBoardResult ? &s : e.fetch;
        // The quotes keep the names in one field even when they contain commas.
        file << s.line << ',' << s.time_us << ",\"" << e.guess.names << "\",";
        if (s.command) {
            file << int{s.command->Class} << ',' << int{s.command->Code} << ',' << s.command->DataSize;
        } else {
            // Two commas stand for three empty fields, here and for a missing status below, so the
            // later columns stay in place.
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
    // Flushing first makes an error in writing the buffered rows, such as a full disk, show in
    // good().
    file.flush();
    return file.good();
}

// Returns the 32-bit word at a word index, not a byte offset, in the machine's byte order. A word
// that the reply does not hold completely reads as 0: word 8 needs bytes 32 to 35, so a 35-byte
// reply gives 0. memcpy is used because the bytes need not be aligned for an int32_t.
int32_t word_at(const std::vector<uint8_t>& bytes, size_t word) {
    int32_t value = 0;
    if (4 * word + 4 <= bytes.size()) {
        std::memcpy(&value, bytes.data() + 4 * word, sizeof value);
    }
    return value;
}

// Takes up to count 16-bit samples from byte offset from, stopping at the last whole one. With 41
// bytes and from 36, the samples at 36 and 38 are taken and the odd byte 40 is left, so the result
// may be shorter than count, or empty.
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
    PlotAxes axes;       // what the description says of the reply's header
    std::string refused; // why the library delivered no samples, when it did not
};

// The header words the library copies into the record for this export on this card.
struct RecordArg {
    const ExportSpec* signature = nullptr;
    const ArgSpec* arg = nullptr;
};

// Looks the export up by the first of the guessed names and returns its first argument of a record
// kind. Both pointers are null when the export is unknown or takes no such argument, so callers
// need to test only arg.
RecordArg record_arg_of(const Exchange& e) {
    const ExportSpec* signature = find_export(e.guess.first);
    if (signature == nullptr) {
        return {};
    }
    for (const ArgSpec& arg : signature->args) {
        if (arg.kind == ArgKind::block_record || arg.kind == ArgKind::data_record || arg.kind == ArgKind::roll_record ||
            arg.kind == ArgKind::roll_record_v1v2) {
            return {signature, &arg};
        }
    }
    return {};
}

// The samples of a block or rolling reply as the library delivers them to the host for this
// card: the header words the export copies, the counts the library accepts, and only samples
// that the reply held.
std::optional<Plotted> samples_of(const Exchange& e, kalvesta::hosts::CardKind card,
                                  const kalvesta::hosts::BoardDescription* description) {
    constexpr size_t header = 36;
    constexpr size_t second_half = 1000; // where channel 2 starts in a two-channel data part
    const RecordArg found = record_arg_of(e);
    // Without a fetched reply that holds the whole header, a record argument and a status there is
    // nothing to decode. This check also keeps the later subtraction of header from the reply size
    // from wrapping below zero.
    if (e.fetch == nullptr || e.fetch->reply.size() < header || found.arg == nullptr || !e.send->status) {
        return std::nullopt;
    }
    const std::vector<uint8_t>& reply = e.fetch->reply;
    const bool usb = card != kalvesta::hosts::CardKind::isa;
    const uint16_t comm = e.send->status->Status_Comm;
    Plotted plotted;
    std::vector<int32_t> words;
    std::vector<std::vector<int16_t>> channels;
    const auto family = record_family_of(*found.signature);
    switch (found.arg->kind) {
    case ArgKind::block_record:
    case ArgKind::data_record: {
        if (comm != 0) {
            return std::nullopt; // the library fetched nothing
        }
        // The sizes count 32-bit words. A USB card uses its own size where the export has one; a
        // size_usb of 0 means that the common size holds for it too.
        const size_t copied = usb && found.arg->size_usb != 0 ? found.arg->size_usb : found.arg->size;
        for (size_t w = 0; w < copied; ++w) {
            words.push_back(word_at(reply, w));
        }
        const size_t data = reply.size() - header;
        if (found.arg->kind == ArgKind::data_record) {
            // Here each byte is one sample, widened to a value from 0 to 255, and at most 4000 are
            // taken: a reply of 100 bytes gives 100 - 36 = 64 samples.
            std::vector<int16_t> bytes(reply.begin() + header, reply.begin() + header + std::min<size_t>(data, 4000));
            channels.push_back(std::move(bytes));
        } else if (found.arg->channels == 2) {
            // Each channel has 1000 bytes, thus 500 samples: channel 1 from byte 36, channel 2
            // from byte 1036. A short reply shortens or empties channel 2 first.
            channels = {samples_at(reply, header, second_half / 2),
                        samples_at(reply, header + second_half, second_half / 2)};
        } else {
            // A single channel runs on through both halves, up to 1000 samples in 2000 bytes.
            channels = {samples_at(reply, header, 2 * second_half / 2)};
        }
        break;
    }
    case ArgKind::roll_record:
    case ArgKind::roll_record_v1v2: {
        // Unlike a block, a rolling reply is also taken when the communication status is 44.
        if (comm != 0 && comm != 44) {
            return std::nullopt;
        }
        const kalvesta::hosts::RollHeader layout = kalvesta::hosts::roll_header(card);
        for (size_t w = 0; w < layout.words; ++w) {
            words.push_back(word_at(reply, w));
        }
        // The samples follow the card's own rolling header, whose length comes from the layout and
        // not from the fixed 36 bytes above.
        const size_t data_at = 4 * layout.words;
        if (found.arg->kind == ArgKind::roll_record) {
            // An empty result means the count is refused. The function still returns a Plotted,
            // with the reason in refused and no channels, so that the caller can tell a refused
            // reply from an exchange that has none to plot.
            const auto n = kalvesta::hosts::roll_delivered(words[layout.count1_word]);
            if (!n) {
                plotted.refused = "its count " + std::to_string(words[layout.count1_word]) +
                                  " is refused by the library (253)";
            } else {
                channels = {samples_at(reply, data_at, *n)};
            }
        } else {
            const auto n = kalvesta::hosts::roll_v1v2_delivered(words[layout.count1_word], words[layout.count2_word]);
            if (!n) {
                plotted.refused = "its counts " + std::to_string(words[layout.count1_word]) + " and " +
                                  std::to_string(words[layout.count2_word]) + " are refused by the library (253)";
            } else {
                channels = {samples_at(reply, data_at, n->first), samples_at(reply, data_at + second_half, n->second)};
            }
        }
        break;
    }
    default: return std::nullopt;
    }
    // An export without a record family gets a default meaning, and so does not depend on the
    // description.
    const kalvesta::hosts::RecordMeaning meaning =
        family ? kalvesta::hosts::record_meaning(description, *family, card, words) : kalvesta::hosts::RecordMeaning{};
    for (auto& channel : channels) {
        channel.resize(kalvesta::hosts::shown_samples(meaning, channel.size()));
    }
    plotted.axes = plot_axes_of(meaning);
    if (plotted.refused.empty()) {
        plotted.samples.add(channels, meaning.first_sample_s);
    }
    return plotted;
}

// The exchange at a line (its send or its fetch), else the last one with a block or rolling reply.
const Exchange* plotted(const std::vector<Exchange>& exchanges, std::optional<size_t> line,
                        kalvesta::hosts::CardKind card) {
    // Both searches run to the end, so the last match wins. A given line is matched without
    // looking at its reply; the caller finds out whether it can be plotted. Without a line,
    // samples_of serves as the test, and a null description is enough for that. A refused rolling
    // reply counts as a match too, so its refusal gets reported instead of an older reply being
    // drawn.
    const Exchange* found = nullptr;
    for (const Exchange& e : exchanges) {
        const bool at_line = line && (e.send->line == *line || (e.fetch != nullptr && e.fetch->line == *line));
        const auto samples = line ? std::nullopt : samples_of(e, card, nullptr);
        if ((line && at_line) || samples) {
            found = &e;
        }
    }
    return found;
}

// The board's own name, from the first information reply the recording holds (the library
// turns its NUL-separated fields into a text joined by '/').
std::string recorded_information_text(const std::vector<Exchange>& exchanges) {
    for (const Exchange& e : exchanges) {
        const auto& command = e.send->command;
        if (command && command->Class == 0 && (command->Code == 250 || command->Code == 252 || command->Code == 255) &&
            e.fetch != nullptr && !e.fetch->reply.empty()) {
            std::string text(e.fetch->reply.begin(), e.fetch->reply.end());
            // Without a NUL, find returns npos and substr keeps the whole text.
            return text.substr(0, text.find('\0'));
        }
    }
    return {};
}

// Returns the exit status so that a caller can report and leave in one statement.
int usage(const std::string& message) {
    std::cerr << "kalvesta-cli: " << message << '\n';
    return exit_usage;
}

} // namespace

int decode_command(const std::vector<std::string>& args, const std::string& card_name, const std::string& board_file) {
    const kalvesta::hosts::CardKind card = kalvesta::hosts::card_kind_started_as(card_name);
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
    if (!plot.empty() && !plot.ends_with(".svg")) {
        return usage("--plot writes SVG: name the file FILE.svg, not '" + plot + "'");
    }
    // The plot is written after the table and would replace it. The comparison works on the names
    // alone: ./a.svg and a.svg are the same, but links are not followed. Without --csv the empty
    // path cannot equal the plot's name.
    if (!plot.empty() && std::filesystem::path(plot).lexically_normal() == std::filesystem::path(csv).lexically_normal()) {
        return usage("--csv and --plot name the same file '" + csv + "'");
    }
    // Only the name is given here, with no board text or directory, so a bad description file ends
    // the command before the recording is opened.
    kalvesta::hosts::DescriptionChoice named = kalvesta::hosts::choose_description(board_file, {}, {});
    if (!named.error.empty()) {
        return usage(named.error);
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
    // The exchanges refer to recorded calls by pointer, so recording has to live as long as they
    // do.
    const std::vector<Exchange> exchanges = exchanges_of(recording.calls);
    using kalvesta::drivers::printable; // the header's texts are the recording's, not ours
    std::cout << "recording of " << printable(h.driver_path) << " (" << h.driver_size << " bytes) on "
              << printable(h.platform) << ", started " << printable(h.started) << ", recorder " << printable(h.recorder)
              << (h.board_description.empty() ? "" : ", board description " + printable(h.board_description)) << ": "
              << recording.calls.size() << " calls\n";
    print_table(std::cout, exchanges);
    // The description the recording was made with, where it names one and it can be read.
    if (!named.named && !h.board_description.empty()) {
        named = kalvesta::hosts::choose_description(h.board_description, {}, {});
        if (!named.error.empty()) {
            std::cerr << "kalvesta-cli: the recording's board description " << printable(named.error) << '\n';
            named = {};
        }
    }
    kalvesta::hosts::DescriptionChoice chosen =
        named.named ? std::move(named)
                    : kalvesta::hosts::choose_description({}, recorded_information_text(exchanges),
                                                        std::filesystem::path(h.driver_path).parent_path().string());
    // A missing meaning does not stop the decoding; description stays null if none was loaded.
    if (!chosen.error.empty()) {
        std::cerr << "kalvesta-cli: " << printable(chosen.error) << "; raw values\n";
    }
    // Points into chosen, which must stay in place until the plot is written.
    const kalvesta::hosts::BoardDescription* description = chosen.description ? &*chosen.description : nullptr;
    int status = 0;
    if (!csv.empty() && !write_table_csv(csv, exchanges)) {
        return usage("cannot write '" + csv + "'");
    }
    if (!plot.empty()) {
        const Exchange* e = plotted(exchanges, line, card);
        const auto samples = e != nullptr ? samples_of(*e, card, description) : std::nullopt;
        if (!samples) {
            std::cerr << "kalvesta-cli: " << (line ? "line " + std::to_string(*line) + " holds" : "the recording holds")
                      << " no block or rolling reply to plot\n";
            status = exit_failed;
        } else if (!samples->refused.empty()) {
            // e->fetch can be used without a check from here on, because samples_of returns a
            // value only for an exchange with a fetch.
            std::cerr << "kalvesta-cli: line " << e->fetch->line << " (" << e->guess.names << ") delivered no samples: "
                      << samples->refused << "\n";
            status = exit_failed;
        } else if (!write_svg(plot, e->guess.names + ", line " + std::to_string(e->fetch->line), samples->samples,
                              samples->axes)) {
            return usage("cannot write '" + plot + "'");
        } else {
            std::cout << "plot of line " << e->fetch->line << " (" << e->guess.names << ", " << card_name << " card";
            for (std::size_t c = 0; c < samples->samples.summaries.size(); ++c) {
                std::cout << ", channel " << c + 1 << ": " << samples->samples.summaries[c].count << " samples";
            }
            std::cout << ", " << (description != nullptr ? "board description " + description->path : "raw") << ") written to "
                      << plot << '\n';
        }
    }
    // Damage after the first readable part does not discard the table or the files already
    // written, but the exit status becomes 1 even if the plot succeeded.
    if (!recording.damage.empty()) {
        std::cerr << "kalvesta-cli: " << recording.damage << "; the rows above are the calls before it\n";
        status = exit_failed;
    }
    return status;
}

} // namespace kalvesta::cli
