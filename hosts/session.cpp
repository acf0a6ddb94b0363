/*
 * Starts a board for the length of a command, runs calls on it and reports what they return. The
 * BoardSession constructor loads the library, waits for the drivers, starts the board and settles
 * which description applies; the destructor closes the library again. Each call goes through a
 * loop that invokes the export, describes and prints the outcome, and feeds the sample files as
 * reads arrive, while plot and summary wait until the loop ends. The library's context and the
 * card kind belong to the process, so sessions are meant to follow one another, as list_boards has
 * them do.
 */
#include "session.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "config.h"
#include "interrupt.h"
#include "library.h"
#include "output.h"
#include "plot.h"
#include "records.h"
#include "sigrok.h"

namespace kalvesta::cli {
namespace {

// Shows how far a repeated read has come, on a terminal only, so that logs stay clean.
class Progress {
  public:
    // A single read shows no progress, and neither does a run whose stderr goes to a file or pipe.
    explicit Progress(std::uint32_t total)
        : total_(total), shown_(total > 1 && stderr_is_terminal()), shares_terminal_(stdout_is_terminal()) {}
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void at(std::uint32_t done) const {
        if (shown_) {
            std::cerr << "\rreading " << done << " of " << total_ << std::flush;
        }
    }
    // Before a read's lines go to the same terminal.
    void before_output() const {
        if (shares_terminal_) {
            clear();
        }
    }
    void clear() const {
        if (shown_) {
            // Forty blanks cover the longest line: "reading " and " of " take 12 characters and
            // two 32-bit numbers at most 10 each, 32 in all.
            std::cerr << "\r" << std::string(40, ' ') << "\r" << std::flush;
        }
    }

  private:
    std::uint32_t total_;
    bool shown_;
    bool shares_terminal_;
};

// Where the program was started from, where descriptions are looked for last.
std::string g_program_directory;

} // namespace

void set_program_path(const char* argv0) {
    if (argv0 != nullptr) {
        // "bin/tool" gives "bin"; a bare "tool" gives an empty directory. Call this before a
        // session starts, since the constructor reads the result.
        g_program_directory = std::filesystem::path(argv0).parent_path().string();
    }
}

const std::string& program_directory() { return g_program_directory; }

kalvesta::hosts::DescriptionChoice named_description(const std::string& board_file) {
    // No board has answered yet, so the information text and the directory stay empty here; the
    // constructor makes the later choice with both.
    return kalvesta::hosts::choose_description(board_file, {}, {});
}

std::string default_card_kind() {
    // The virtual board's own reading of its file; its messages are the board's to show.
    std::vector<std::string> ignored;
    return kalvesta::sim::card_name(kalvesta::sim::read_config(ignored).card);
}

// A failed start is kept in failure_ and not thrown, so the object is complete and its destructor
// still closes a loaded library. Check failure() before making calls.
BoardSession::BoardSession(const BoardSetting& setting, const std::string& card, kalvesta::hosts::DescriptionChoice named)
    : setting_(setting), description_(std::move(named.description)) {
    if (!load_library().empty()) {
        failure_ = load_library();
        return;
    }
    // Set before the first library call, so each later early return still leads to the clean-up,
    // while a failed load leads to none.
    loaded_ = true;
    // Before the drivers load: the virtual board (or a bridge's helper that hosts it) reads
    // the card kind the board is started as from here, and says when it answers as another.
    set_environment(kalvesta::sim::kStartedAsVariable, card);
    std::uint32_t drivers = 0;
    const std::int32_t found = entry_as<decltype(_WAITBOARDINIT)>("_WAITBOARDINIT")(0, 0, &drivers);
    if (found != KALVESTA_OK) {
        failure_ = "board start failed: _WAITBOARDINIT -> " + std::to_string(found) + " (" + std::to_string(drivers) +
                   " drivers found)";
        return;
    }
    const std::int32_t started = entry_as<decltype(_APPLI_START)>("_APPLI_START")(setting_.board, card.c_str());
    if (started != KALVESTA_OK) {
        failure_ = "board start failed: _APPLI_START " + card + " -> " + std::to_string(started);
        return;
    }
    // Recorded after a successful start only, because call() decodes its records by this kind. A
    // text other than "USB" or "USB_JOV" is recorded as ISA.
    kalvesta::hosts::card_kind_started(kalvesta::hosts::card_kind_started_as(card));
    // A named description settles the matter, even when it could not be read: the board is then
    // not asked for its text and values stay raw.
    if (named.named || description_) {
        return;
    }
    // The board names itself in its information text; the library writes the whole reply
    // into a buffer whose size it is not told.
    std::vector<char> text(1U << 20, '\0');
    // Without the text the session is still good: failure_ stays empty and values are shown raw.
    if (entry_as<decltype(_INFO_APPLI)>("_INFO_APPLI")(setting_.board, text.data()) != KALVESTA_OK) {
        return;
    }
    kalvesta::hosts::DescriptionChoice chosen =
        kalvesta::hosts::choose_description({}, std::string_view(text.data(), strnlen(text.data(), text.size())),
                                          program_directory());
    description_ = std::move(chosen.description);
    description_problem_ = std::move(chosen.error);
}

BoardSession::~BoardSession() {
    if (loaded_) {
        entry_as<decltype(_CLOSEBOARD)>("_CLOSEBOARD")();
        entry_as<decltype(_CLEANUPMEAS)>("_CLEANUPMEAS")();
    }
}

// Repeats the call until it is done, fails or is interrupted, then finishes the files from the
// reads it has. The result also turns false when a started file cannot be finished, so true means
// more than good return codes.
bool BoardSession::call(const CallLine& call, std::ostream& out) {
    const AnyEntry entry = find_entry(std::string(call.signature->name));
    if (entry == nullptr) {
        out << call.signature->name << ": not exported by the loaded Kalvesta library\n";
        return false;
    }
    Collected collected;
    PlotAxes axes; // from the first read's header
    bool axes_read = false;
    CsvStream csv;
    bool csv_good = true;
    SigrokStream sigrok;
    bool sigrok_good = true;
    Progress progress(call.repeat);
    std::uint32_t reads = 0;
    bool succeeded = true;
    // Ctrl-C stops the repeats between two reads: every row and read so far is whole.
    while (succeeded && reads < call.repeat && !interrupted()) {
        progress.at(reads + 1);
        Outcome outcome = invoke_export(*call.signature, entry, call.args, setting_);
        describe_outcome(outcome, *call.signature, description(), kalvesta::hosts::current_card_kind());
        progress.before_output();
        // Counted before the lines and files below use it, so the first read is number 1
        // everywhere.
        ++reads;
        succeeded = is_success(*call.signature, outcome.code);
        if (call.repeat > 1) {
            out << "read " << reads << " of " << call.repeat << ": ";
        }
        print_result_line(out, call, outcome.code);
        if (succeeded) {
            if (call.repeat > 1) {
                print_read_brief(out, outcome);
            } else {
                print_filled(out, outcome);
            }
            if (outcome.has_record) {
                // The plot has one set of axes, taken from the first record; later records do not
                // change it.
                if (!axes_read) {
                    axes = plot_axes_of(outcome.record_meaning);
                    axes_read = true;
                }
                // Samples go to the file as they come; only what the plot draws is kept.
                if (!call.csv_path.empty() && csv_good) {
                    csv_good = csv.add(call.csv_path, outcome, reads);
                }
                if (!call.sigrok_path.empty() && sigrok_good) {
                    sigrok_good = sigrok.add(call.sigrok_path, outcome, reads);
                }
                // A single read without a plot keeps no samples here; repeated reads are kept for
                // the summary even when no plot is asked for.
                if (!call.plot_path.empty() || call.repeat > 1) {
                    collected.add(outcome.channels, outcome.record_meaning.first_sample_s);
                }
            }
        }
    }
    // An interrupt during the last read leaves nothing undone and is not mentioned. An interrupt
    // by itself does not make the result false.
    if (reads < call.repeat && interrupted()) {
        out << "interrupted after " << reads << " of " << call.repeat << " reads\n";
    }
    if (call.repeat > 1 && !collected.summaries.empty()) {
        print_collected(out, collected, reads);
    }
    const std::string title =
        std::string(call.signature->name) + (reads > 1 ? ", " + std::to_string(reads) + " reads" : "");
    // Nothing to draw when no read delivered a record.
    const auto save = [&](const std::string& path, const char* what, bool written) {
        out << "  " << (written ? what : "could not write") << ' ' << path << '\n';
        succeeded = succeeded && written;
    };
    if (csv.started()) {
        // finish() stands first so that it runs even after a failed add; the other order would
        // skip it and leave the file unfinished.
        save(call.csv_path, "samples written to", csv.finish() && csv_good);
    }
    if (sigrok.started()) {
        // Finished before problem() is read, because writing the last chunk can itself set the
        // problem text. A read refused for other units makes this false, although the file holds
        // the reads before it.
        const bool written = sigrok.finish() && sigrok_good;
        if (!sigrok.problem().empty()) {
            out << "  " << call.sigrok_path << ": " << sigrok.problem() << '\n';
        }
        save(call.sigrok_path, "sigrok session written to", written);
    }
    if (!collected.traces.empty() && !call.plot_path.empty()) {
        save(call.plot_path, "plot written to", write_svg(call.plot_path, title, collected, axes));
    }
    return succeeded;
}

int list_boards(const std::string& card, std::ostream& out) {
    if (!load_library().empty()) {
        std::cerr << "kalvesta-cli: " << load_library() << '\n';
        return 1;
    }
    std::uint32_t drivers = 0;
    const std::int32_t found = entry_as<decltype(_WAITBOARDINIT)>("_WAITBOARDINIT")(0, 0, &drivers);
    // The count is all this first start is for. It is closed before the result is judged, which
    // covers the error return as well, and each session below starts the library afresh.
    entry_as<decltype(_CLOSEBOARD)>("_CLOSEBOARD")();
    entry_as<decltype(_CLEANUPMEAS)>("_CLEANUPMEAS")();
    if (found != KALVESTA_OK || drivers == 0) {
        std::cerr << "kalvesta-cli: no board found: _WAITBOARDINIT -> " << found << " (" << drivers
                  << " drivers found)\n";
        return 1;
    }
    out << drivers << " board driver" << (drivers == 1 ? "" : "s") << " found; each started as card " << card << '\n';
    int status = 0;
    for (std::uint32_t board = 0; board < drivers; ++board) {
        out << "board " << board << ":\n";
        // Lives for one turn of the loop, so a board is closed before the next one starts, also on
        // continue.
        BoardSession session(BoardSetting{board}, card);
        if (!session.failure().empty()) {
            out << "  " << session.failure() << '\n';
            // A board that fails marks the result and the loop moves on, so the remaining boards
            // are still listed.
            status = 1;
            continue;
        }
        for (const char* info : {"_INFO_BOOT", "_INFO_APPLI", "_INFO_APPLI_ENCOURS"}) {
            const ParsedCall parsed = parse_call({info});
            if (!session.call(*parsed.call, out)) {
                status = 1;
            }
        }
    }
    return status;
}

} // namespace kalvesta::cli
