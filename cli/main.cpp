// kalvesta-cli: drives the board through the Kalvesta library from the shell.
//   kalvesta-cli list | help [NAME] | --help | --version
//   kalvesta-cli [--card KIND] boards
//   kalvesta-cli [--card KIND] [--board N] [--board-file FILE] call NAME ARG... [--csv FILE] [--plot FILE.svg]
//        [--sigrok FILE.sr] [--repeat N]
//   kalvesta-cli [--card KIND] [--board N] [--board-file FILE] [--keep-going] run FILE
//   kalvesta-cli [--card KIND] [--board-file FILE] decode RECORDING [--csv FILE] [--plot FILE.svg [--line N]]
//   kalvesta-cli record --driver PATH [--file FILE] [--recorder DIR] -- COMMAND...
// Exit status: 0 every call succeeded, 1 a call (or the board start, or loading the library)
// failed, 2 wrong usage, 130 Ctrl-C (after the call under way, with the board closed). Only
// call and run load the library.
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "call_line.h"
#include "decode.h"
#include "export_help.h"
#include "interrupt.h"
#include "output.h"
#include "records.h"
#include "session.h"

namespace {

using namespace kalvesta::cli;

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    "Usage: kalvesta-cli list | help [NAME] | --help | --version\n"
    "  or:  kalvesta-cli [--card KIND] boards\n"
    "  or:  kalvesta-cli [--card KIND] [--board N] [--board-file FILE] call NAME ARG... [--csv FILE] [--plot FILE.svg]\n"
    "                    [--sigrok FILE.sr] [--repeat N]\n"
    "  or:  kalvesta-cli [--card KIND] [--board N] [--board-file FILE] [--keep-going] run FILE\n"
    "  or:  kalvesta-cli [--card KIND] [--board-file FILE] decode RECORDING [--csv FILE] [--plot FILE.svg [--line N]]\n"
    "  or:  kalvesta-cli record --driver PATH [--file FILE] [--recorder DIR] -- COMMAND...\n";

constexpr const char* help_text_of_tool =
    "\n"
    "Commands:\n"
    "  list                every export, the arguments it takes and what it fills\n"
    "  help NAME           an export's arguments, as kalvesta.h names them, and what it\n"
    "                      fills\n"
    "  boards              the boards the driver finds, each started, with its information\n"
    "                      texts\n"
    "  call NAME ARG...    start the board, make one call, print what it filled, close\n"
    "  run FILE            one call per line (# starts a comment), on one open board\n"
    "  decode RECORDING    a recording of the driver calls (the recording driver's) as a\n"
    "                      table of exchanges; --csv FILE, --plot FILE.svg [--line N]\n"
    "  record --driver PATH -- COMMAND...\n"
    "                      run COMMAND with the recording driver in front of the driver at\n"
    "                      PATH (Linux); --file FILE names the recording\n"
    "An export is named with or without its leading underscore, in any case. Only\n"
    "boards, call and run load the library.\n"
    "\n"
    "Options:\n"
    "  --card KIND         the card _APPLI_START is given: ISA, USB or USB_JOV (default:\n"
    "                      the virtual board's configured card, else ISA; for decode, ISA)\n"
    "  --board N           the board handle (default 0)\n"
    "  --board-file FILE   the board description that says what the board's words mean\n"
    "                      (default: KALVESTA_BOARD_DESCRIPTION, else the description of\n"
    "                      the board its information text names; none: raw values)\n"
    "  --keep-going        run every line of a run file, even after a failed call\n"
    "  --csv FILE          write the samples of a block or rolling record as CSV\n"
    "  --plot FILE.svg     draw those samples\n"
    "  --sigrok FILE.sr    write those samples as a sigrok session (PulseView,\n"
    "                      sigrok-cli): the description's rate and units, else raw;\n"
    "                      with --repeat, the reads of a rolling acquisition in a row\n"
    "  --repeat N          repeat the call N times, collecting the samples of every read\n"
    "  --help              this text\n"
    "  --version           the version of the tool and of the library it was built with\n"
    "\n"
    "Exit status: 0 every call succeeded, 1 a call, the board start or loading the\n"
    "library failed, 2 wrong usage, 130 Ctrl-C: the call under way finishes, the board\n"
    "is closed, the files are completed and the summary printed.\n";

int usage_error(const std::string& message) {
    std::cerr << "kalvesta-cli: " << message << '\n';
    return exit_usage;
}

struct Options {
    std::string card;
    std::string board_file;
    BoardSetting board;
    bool keep_going = false;
    std::vector<std::string> rest; // the command and its words
};

// Takes the tool's own options from anywhere on the line; the rest is the command.
std::optional<std::string> parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") { // the rest belongs to the command (record's host)
            options.rest.insert(options.rest.end(), argv + i, argv + argc);
            break;
        }
        if (word == "--card" || word == "--board" || word == "--board-file") {
            if (i + 1 == argc) {
                return word + " needs a value";
            }
            const std::string value = argv[++i];
            if (word == "--board-file") {
                options.board_file = value;
            } else if (word == "--card") {
                if (!kalvesta::hosts::card_kind_named(value)) {
                    return "--card takes ISA, USB or USB_JOV, not '" + value + "'";
                }
                options.card = value;
            } else if (const auto n = parse_integer(value, 0, UINT32_MAX)) {
                options.board.board = static_cast<std::uint32_t>(*n);
            } else {
                return "--board needs an unsigned 32-bit handle, not '" + value + "'";
            }
        } else if (word == "--keep-going") {
            options.keep_going = true;
        } else {
            options.rest.push_back(word);
        }
    }
    return std::nullopt;
}

int run_calls(const Options& options, const std::vector<CallLine>& calls) {
    kalvesta::hosts::DescriptionChoice named = named_description(options.board_file);
    if (!named.error.empty()) {
        return usage_error(named.error);
    }
    catch_interrupts();
    int status = 0;
    {
        BoardSession session(options.board, options.card.empty() ? default_card_kind() : options.card,
                             std::move(named));
        if (!session.failure().empty()) {
            std::cerr << "kalvesta-cli: " << session.failure() << '\n';
            return interrupted() ? exit_interrupted : exit_failed;
        }
        if (!session.description_problem().empty()) {
            std::cerr << "kalvesta-cli: " << session.description_problem() << "; raw values\n";
        }
        for (const CallLine& call : calls) {
            if (interrupted()) {
                break;
            }
            if (!session.call(call, std::cout)) {
                status = exit_failed;
                if (!options.keep_going) {
                    break;
                }
            }
        }
    } // the board is closed and cleaned up here, interrupted or not
    if (interrupted()) {
        std::cerr << "kalvesta-cli: interrupted; the board is closed\n";
        return exit_interrupted;
    }
    return status;
}

// Every line is read first, so that a mistake on the last line stops the run before the
// board is touched; each bad line is said.
int run_file(const Options& options, const std::string& path) {
    const RunFile file = read_run_file(path);
    if (!file.errors.empty()) {
        for (const std::string& error : file.errors) {
            usage_error(error);
        }
        return exit_usage;
    }
    return run_calls(options, file.calls);
}

int run_command(int argc, char** argv) {
    Options options;
    if (auto error = parse_options(argc, argv, options)) {
        return usage_error(*error);
    }
    const std::vector<std::string>& rest = options.rest;
    if (rest.empty()) {
        std::cerr << usage_text;
        return exit_usage;
    }
    if (rest[0] == "--version") {
        // The tool is built with the library and shares its version; neither is loaded.
        std::cout << "kalvesta-cli " KALVESTA_VERSION "\nfor the Kalvesta library " KALVESTA_VERSION "\n";
        return 0;
    }
    if (rest[0] == "--help" || (rest[0] == "help" && rest.size() == 1)) {
        std::cout << usage_text
                  << "\nCalls the exports of the Kalvesta library, version " KALVESTA_VERSION
                     ", from the command line.\n"
                  << help_text_of_tool;
        return 0;
    }
    if (rest[0] == "help") {
        if (rest.size() != 2) {
            return usage_error("help takes one export's name");
        }
        const ExportSpec* signature = find_export_by_any_name(rest[1]);
        if (signature == nullptr) {
            return usage_error(unknown_export_message(rest[1]));
        }
        std::cout << help_text(*signature);
        return 0;
    }
    const std::string& command = rest[0];
    if (command == "list") {
        if (rest.size() != 1) {
            return usage_error("list takes no arguments");
        }
        print_export_list(std::cout);
        return 0;
    }
    if (command == "boards") {
        if (rest.size() != 1) {
            return usage_error("boards takes no arguments");
        }
        return list_boards(options.card.empty() ? default_card_kind() : options.card, std::cout);
    }
    if (command == "call") {
        ParsedCall parsed = parse_call({rest.begin() + 1, rest.end()});
        if (!parsed.call) {
            return usage_error(parsed.error);
        }
        return run_calls(options, {std::move(*parsed.call)});
    }
    if (command == "run") {
        if (rest.size() != 2) {
            return usage_error("run takes one file of calls");
        }
        return run_file(options, rest[1]);
    }
    if (command == "decode") {
        // A recording is decoded as the documents say: for an ISA card unless told otherwise,
        // whatever a configuration in the current directory says.
        return decode_command({rest.begin() + 1, rest.end()}, options.card.empty() ? "ISA" : options.card,
                              options.board_file);
    }
    if (command == "record") {
        return record_command({rest.begin() + 1, rest.end()}, argv[0], options.board_file);
    }
    return usage_error("unknown command '" + command +
                       "' (list, boards, call NAME ARG..., run FILE, decode FILE, record)");
}

} // namespace

int main(int argc, char** argv) {
    set_program_path(argc > 0 ? argv[0] : nullptr);
    watch_standard_output();
    return checked_output_status(run_command(argc, argv));
}
