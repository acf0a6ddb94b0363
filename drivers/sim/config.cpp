/*
 * Turns the text of a configuration file into a Config, starting from the defaults and applying
 * one "key = value" line at a time. Each line goes through set_key, which picks a parser by the
 * key; a parser reports a problem as text and an empty text means success. The parsers in this
 * code write their target only on success, so a bad line cannot disturb a value already in force.
 * parse_config turns the problems into messages that name the line, and load_config prints them.
 * The last part words the warning about a board started as another card kind.
 */
#include "config.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

#include "environment.h"

namespace kalvesta::sim {
namespace {

constexpr const char* kDefaultFile = "kalvesta-sim.ini";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The carriage return counts as a blank because read_config opens the file in binary, where lines
// ending in CR LF keep it. Text of blanks alone gives an empty string.
std::string trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Numbers are read the same in every locale: from_chars knows nothing of the host's decimal
// separator, which strtod takes from LC_NUMERIC (a host in a German locale would read "1.5"
// as no number and "1,5" as 1.5). A leading '+' is taken, as strtod took it.
std::string_view without_plus(const std::string& value) {
    std::string_view digits = value;
    // "+-5" keeps its plus and so fails to parse, instead of passing as -5. The returned view
    // points into value and must not outlive it.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') {
        digits.remove_prefix(1);
    }
    return digits;
}

// Each parser returns an empty string on success, else what is wrong with the value.
std::string parse_number(const std::string& value, double& out) {
    const std::string_view digits = without_plus(value);
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // The parse has to end at the last character, so "1.5V" is refused. The isfinite test is
    // needed because from_chars accepts "inf" and "nan".
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(parsed)) {
        return "\"" + value + "\" is not a number";
    }
    out = parsed;
    return "";
}

std::string parse_unsigned(const std::string& value, uint64_t limit, uint64_t& out) {
    const std::string_view digits = without_plus(value);
    uint64_t parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // A number too large for 64 bits gets the same message as one above the limit. This test comes
    // before the general one, which would call it malformed.
    if (error == std::errc::result_out_of_range) {
        return "\"" + value + "\" is above " + std::to_string(limit);
    }
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
        return "\"" + value + "\" is not an unsigned integer";
    }
    if (parsed > limit) {
        return "\"" + value + "\" is above " + std::to_string(limit);
    }
    out = parsed;
    return "";
}

// Parses into a local first: parse_number accepts "0" or "-3", and passing out straight to it
// would overwrite the old value before the range test refuses the new one.
std::string parse_positive(const std::string& value, double& out) {
    double parsed = 0.0;
    std::string problem = parse_number(value, parsed);
    if (problem.empty() && parsed <= 0.0) {
        problem = "\"" + value + "\" is not above 0";
    }
    if (problem.empty()) {
        out = parsed;
    }
    return problem;
}

std::string parse_card(const std::string& value, CardKind& out) {
    if (value == "ISA") {
        out = CardKind::Isa;
    } else if (value == "USB") {
        out = CardKind::Usb;
    } else if (value == "USB_JOV") {
        out = CardKind::UsbJov;
    } else {
        return "\"" + value + "\" is not ISA, USB or USB_JOV";
    }
    return "";
}

std::string parse_fault(const std::string& value, Fault& out) {
    std::istringstream words(value);
    std::string kind;
    std::string argument;
    std::string extra;
    // The third word is read only to notice surplus text, as in "status 5 6". Words that are
    // absent leave their strings empty.
    words >> kind >> argument >> extra;
    static constexpr struct {
        const char* name;
        FaultKind kind;
        bool takes_value;
    } kFaults[] = {
        {"status", FaultKind::Status, true},  {"general", FaultKind::General, true},
        {"send", FaultKind::FailSend, false}, {"fetch", FaultKind::FailFetch, false},
        {"short", FaultKind::Short, false},   {"oversized", FaultKind::Oversized, false},
    };
    for (const auto& f : kFaults) {
        if (kind != f.name) {
            continue;
        }
        // The two flags are equal in just the wrong cases: "status" without a value (both true)
        // and "send 3" with an unwanted one (both false).
        if (!extra.empty() || f.takes_value == argument.empty()) {
            return f.takes_value ? "\"" + value + "\": " + kind + " takes one value, 0 to 65535"
                                 : "\"" + value + "\": " + kind + " takes no value";
        }
        uint64_t number = 0;
        if (f.takes_value) {
            std::string problem = parse_unsigned(argument, 65535, number);
            if (!problem.empty()) {
                return problem;
            }
        }
        // The limit of 65535 above makes the narrowing lossless; kinds without a value store 0.
        out = Fault{f.kind, static_cast<uint16_t>(number)};
        return "";
    }
    return "\"" + value + "\" is not status N, general N, send, fetch, short or oversized";
}

std::string set_fault(Config& config, const std::string& key, const std::string& value) {
    // key is fault.measure.<code> or fault.system.<code>
    const size_t dot = key.find('.', 6);
    // 6 is the length of "fault.". In fault.measure.37 the second dot is at 13, so the family is
    // the 7 characters from 6, "measure", and the fault ends up in faults[1][37].
    const std::string family = key.substr(6, dot == std::string::npos ? std::string::npos : dot - 6);
    const int command_class = family == "measure" ? 1 : family == "system" ? 0 : -1;
    uint64_t code = 0;
    // The missing dot must be tested before substr(dot + 1): npos + 1 wraps to 0 and would pass
    // the whole key on as the code.
    if (command_class < 0 || dot == std::string::npos || !parse_unsigned(key.substr(dot + 1), 255, code).empty()) {
        return "unknown key (faults are fault.measure.<code> and fault.system.<code>, code 0 to 255)";
    }
    Fault fault;
    std::string problem = parse_fault(value, fault);
    if (problem.empty()) {
        config.faults[static_cast<size_t>(command_class)][code] = fault;
    }
    return problem;
}

std::string set_channel(Config& config, const std::string& key, const std::string& value) {
    // set_key lets only keys that begin with "ch1." or "ch2." come here, so position 2 holds the
    // digit and the field name starts at position 4.
    ChannelSignal& channel = config.channels[key[2] == '1' ? 0 : 1];
    const std::string field = key.substr(4);
    double* target = field == "dc"          ? &channel.dc
                     : field == "amplitude" ? &channel.amplitude
                     : field == "frequency" ? &channel.frequency
                     : field == "noise"     ? &channel.noise
                                            : nullptr;
    if (target == nullptr) {
        return "unknown key (a channel has dc, amplitude, frequency and noise)";
    }
    double parsed = 0.0;
    std::string problem = parse_number(value, parsed);
    // Only dc has a meaningful sign; the other three are magnitudes and must be 0 or more.
    if (problem.empty() && parsed < 0.0 && field != "dc") {
        problem = "\"" + value + "\" is negative";
    }
    if (problem.empty()) {
        *target = parsed;
    }
    return problem;
}

std::string set_key(Config& config, const std::string& key, const std::string& value) {
    if (key.rfind("fault.", 0) == 0) {
        return set_fault(config, key, value);
    }
    if (key == "replay" || key.rfind("replay.", 0) == 0) {
        return set_replay_key(config.replay, key, value);
    }
    if ((key.rfind("ch1.", 0) == 0 || key.rfind("ch2.", 0) == 0)) {
        return set_channel(config, key, value);
    }
    uint64_t number = 0;
    std::string problem;
    if (key == "card") {
        return parse_card(value, config.card);
    }
    if (key == "boards") {
        // The limit is the largest uint32_t, so the cast loses nothing. 0 is accepted and makes
        // initialising and resetting the board fail.
        problem = parse_unsigned(value, 0xFFFFFFFFu, number);
        if (problem.empty()) {
            config.boards = static_cast<uint32_t>(number);
        }
        return problem;
    }
    if (key == "seed") {
        return parse_unsigned(value, UINT64_MAX, config.seed);
    }
    if (key == "rolling_chunk") {
        // 1000 is also the most samples a one-channel rolling read can carry; two-channel reads
        // cap the chunk at 500. 0 is refused because a block without samples would never advance
        // the acquisition.
        problem = parse_unsigned(value, 1000, number);
        if (problem.empty() && number == 0) {
            problem = "\"0\" is not 1 to 1000";
        }
        if (problem.empty()) {
            config.rolling_chunk = static_cast<int32_t>(number);
        }
        return problem;
    }
    if (key == "sample_rate") {
        return parse_positive(value, config.sample_rate);
    }
    if (key == "resistance") {
        return parse_positive(value, config.resistance);
    }
    return "unknown key";
}

} // namespace

Config parse_config(const std::string& text, const std::string& file_name, std::vector<std::string>& messages) {
    Config config;
    // Editors on Windows start a UTF-8 file with a byte order mark; it is no part of a key.
    std::istringstream lines(text.rfind(kByteOrderMark, 0) == 0 ? text.substr(kByteOrderMark.size()) : text);
    // The line that set each key's value in force: a later good line replaces it, a bad one
    // leaves it.
    std::map<std::string, int> set_on_line;
    std::string line;
    // The counter advances in the loop header, so lines skipped with continue still count and the
    // messages give the file's own line numbers.
    for (int number = 1; std::getline(lines, line); ++number) {
        // A comment sign cuts the line wherever it stands, so no value can contain "#" or ";".
        // Without one, find_first_of gives npos and substr keeps the whole line.
        const size_t comment = line.find_first_of("#;");
        line = trim(line.substr(0, comment));
        if (line.empty()) {
            continue;
        }
        const std::string where = "kalvesta-sim: " + file_name + ":" + std::to_string(number) + ": ";
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            messages.push_back(where + "key \"" + line + "\": no \"=\" on the line; ignoring it");
            continue;
        }
        // The first "=" splits the line; further ones belong to the value.
        const std::string key = trim(line.substr(0, equals));
        const std::string problem = set_key(config, key, trim(line.substr(equals + 1)));
        if (problem.empty()) {
            set_on_line[key] = number;
            continue;
        }
        const auto earlier = set_on_line.find(key);
        messages.push_back(where + "key \"" + key + "\": " + problem + "; " +
                           (earlier == set_on_line.end()
                                ? std::string("keeping the default")
                                : "keeping the value of line " + std::to_string(earlier->second)));
    }
    return config;
}

// A variable set to nothing counts as not set. The default file is looked up in the current
// directory and may be absent without a message, while a file named on purpose is reported when it
// cannot be opened. An empty file gives the defaults.
Config read_config(std::vector<std::string>& messages) {
    const std::string named = environment_or("KALVESTA_SIM_CONFIG", "");
    const std::string file_name = named.empty() ? kDefaultFile : named;
    std::ifstream file(file_name, std::ios::binary);
    if (!file) {
        if (!named.empty()) {
            messages.push_back("kalvesta-sim: " + file_name + ": cannot be read; using the defaults");
        }
        return Config{};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parse_config(text.str(), file_name, messages);
}

Config load_config() {
    std::vector<std::string> messages;
    Config config = read_config(messages);
    for (const std::string& message : messages) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return config;
}

const char* card_name(CardKind card) {
    switch (card) {
    case CardKind::Usb: return "USB";
    case CardKind::UsbJov: return "USB_JOV";
    case CardKind::Isa: break;
    }
    return "ISA";
}

std::string started_as_message(CardKind answers_as, const std::string& started_as) {
    if (started_as.empty()) {
        return "";
    }
    // The comparison is case-sensitive: "usb" counts as ISA, so it brings no message on an ISA
    // board but does on a USB one.
    const CardKind started = started_as == "USB"       ? CardKind::Usb
                             : started_as == "USB_JOV" ? CardKind::UsbJov
                                                       : CardKind::Isa;
    if (started == answers_as) {
        return "";
    }
    const std::string board = card_name(answers_as);
    return std::string("kalvesta-sim: started as a ") + card_name(started) + " card, but this board answers as " +
           board + " (its configuration's \"card\"); start it as " + board +
           ", or a host reads its counts and headers from the wrong words";
}

} // namespace kalvesta::sim
