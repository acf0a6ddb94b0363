// kalvesta-cli: drives the board through the Kalvesta library from the shell.
//   kalvesta-cli list
//   kalvesta-cli [--card KIND] [--board N] call NAME ARG... [--csv FILE] [--plot FILE.svg] [--repeat N]
//   kalvesta-cli [--card KIND] [--board N] [--keep-going] run FILE
//   kalvesta-cli [--card KIND] decode RECORDING [--csv FILE] [--plot FILE.svg [--line N]]
//   kalvesta-cli record --driver PATH [--file FILE] [--recorder DIR] -- COMMAND...
// Exit status: 0 every call succeeded, 1 a call (or the board start) failed, 2 wrong usage.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "call_line.h"
#include "decode.h"
#include "output.h"
#include "session.h"

namespace {

using namespace kalvesta_cli;

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    "usage: kalvesta-cli list\n"
    "       kalvesta-cli [--card KIND] [--board N] call NAME ARG... [--csv FILE] [--plot FILE.svg] [--repeat N]\n"
    "       kalvesta-cli [--card KIND] [--board N] [--keep-going] run FILE\n"
    "       kalvesta-cli [--card KIND] decode RECORDING [--csv FILE] [--plot FILE.svg [--line N]]\n"
    "       kalvesta-cli record --driver PATH [--file FILE] [--recorder DIR] -- COMMAND...\n";

int usage_error(const std::string& message) {
    std::cerr << "kalvesta-cli: " << message << '\n';
    return exit_usage;
}

struct Options {
    std::string card;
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
        if (word == "--card" || word == "--board") {
            if (i + 1 == argc) {
                return word + " needs a value";
            }
            const std::string value = argv[++i];
            if (word == "--card") {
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
    if (options.card.empty()) {
        options.card = default_card_kind();
    }
    return std::nullopt;
}

int run_calls(const Options& options, const std::vector<CallLine>& calls) {
    BoardSession session(options.board, options.card);
    if (!session.failure().empty()) {
        std::cerr << "kalvesta-cli: " << session.failure() << '\n';
        return exit_failed;
    }
    int status = 0;
    for (const CallLine& call : calls) {
        if (!session.call(call, std::cout)) {
            status = exit_failed;
            if (!options.keep_going) {
                break;
            }
        }
    }
    return status;
}

// Every line is read first, so that a mistake on the last line stops the run before the
// board is touched.
int run_file(const Options& options, const std::string& path) {
    const RunFile file = read_run_file(path);
    if (!file.error.empty()) {
        return usage_error(file.error);
    }
    return run_calls(options, file.calls);
}

int run_command(int argc, char** argv) {
    Options options;
    if (auto error = parse_options(argc, argv, options)) {
        return usage_error(*error);
    }
    const std::vector<std::string>& rest = options.rest;
    if (rest.empty() || rest[0] == "--help" || rest[0] == "help") {
        (rest.empty() ? std::cerr : std::cout) << usage_text;
        return rest.empty() ? exit_usage : 0;
    }
    const std::string& command = rest[0];
    if (command == "list") {
        if (rest.size() != 1) {
            return usage_error("list takes no arguments");
        }
        print_export_list(std::cout);
        return 0;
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
        return decode_command({rest.begin() + 1, rest.end()}, options.card);
    }
    if (command == "record") {
        return record_command({rest.begin() + 1, rest.end()}, argv[0]);
    }
    return usage_error("unknown command '" + command + "' (list, call NAME ARG..., run FILE, decode FILE, record)");
}

} // namespace

int main(int argc, char** argv) { return checked_output_status(run_command(argc, argv)); }
