/*
 * Turns the words of one call, typed on a command line or in a run file, into a checked CallLine.
 * parse_call finds the export's signature, separates options from arguments, converts each
 * argument by its kind, and then checks the combination; its result holds either a call or an
 * error text. parse_run_text applies it to each line of a run file and hands back calls only if
 * the whole file is free of errors. Numbers all go through parse_integer, whose callers give the
 * range. The output files are probed last, once the rest of the line has passed.
 */
#include "call_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export_help.h"

namespace kalvesta::cli {
namespace {

// Together these bounds admit both ways of writing a 32-bit word, from -2147483648 to 4294967295.
constexpr std::int64_t int32_low = INT32_MIN;
constexpr std::int64_t uint32_high = UINT32_MAX;
constexpr std::int64_t max_repeat = 1000000;

// Parameters the board takes one byte of: the library sends only the low byte, so a larger
// value would read somewhere else than asked.
struct ByteParameters {
    std::string_view export_name;
    std::array<std::string_view, 2> names; // of the typed arguments, in order, as kalvesta.h has them
};
// Shared by byte_parameter_error, which enforces the limit, and takes_one_byte, which answers
// questions about it, so a new entry takes effect in both.
constexpr std::array<ByteParameters, 1> byte_parameters = {{{"_READ_EEPROM", {"address", "length"}}}};

// Relies on call.args holding typed arguments alone, in signature order, so that index i is the
// same parameter as rule.names[i]. The message quotes typed_text, so 0x100 is shown as it was
// written and not as 256.
std::optional<std::string> byte_parameter_error(const CallLine& call) {
    for (const ByteParameters& rule : byte_parameters) {
        if (call.signature->name != rule.export_name) {
            continue;
        }
        for (std::size_t i = 0; i < rule.names.size() && i < call.args.size(); ++i) {
            if (call.args[i].number > 255) {
                return std::string(rule.export_name) + ": the board takes one byte of " + std::string(rule.names[i]) +
                       " (0 to 255), not " + call.typed_text[i];
            }
        }
    }
    return std::nullopt;
}

// Two outputs of one call writing one file would leave only the last one's.
std::optional<std::string> same_file_error(const CallLine& call) {
    // Paths are compared after lexical normalising, so "--csv out.svg --plot ./out.svg" is caught.
    // The comparison works on the text and does not need the files to exist. An output that was
    // not asked for has an empty path and matches nothing.
    const std::array<std::pair<const char*, const std::string*>, 3> outputs = {
        {{"--csv", &call.csv_path}, {"--plot", &call.plot_path}, {"--sigrok", &call.sigrok_path}}};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            const std::string& a = *outputs[i].second;
            if (!a.empty() && std::filesystem::path(a).lexically_normal() ==
                                  std::filesystem::path(*outputs[j].second).lexically_normal()) {
                return std::string(outputs[i].first) + " and " + outputs[j].first + " name the same file '" + a + "'";
            }
        }
    }
    return std::nullopt;
}

bool file_writable(const std::string& path) {
    // Append mode: finds out without truncating what a previous run left there. A file made
    // only to find out goes again, so that a run that fails before any read leaves none.
    std::error_code ignored;
    const bool existed = std::filesystem::exists(path, ignored);
    bool good = false;
    {
        // The inner scope closes the probe before the removal below, because Windows does not
        // delete a file that is still open.
        std::ofstream probe(path, std::ios::app);
        good = probe.good();
    }
    // A file that was there before the probe must stay, with its content.
    if (good && !existed) {
        std::filesystem::remove(path, ignored);
    }
    return good;
}

// Reads a list such as "0x10,255" into 16 and 255. One bad item rejects the whole list; an empty
// item, as in "1,,2", is bad because parse_integer refuses empty text.
std::optional<std::vector<std::uint8_t>> parse_bytes(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto value = parse_integer(item, 0, 255);
        if (!value) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(*value));
    }
    // getline gives no last empty item after a trailing comma, so "1,2," has to be caught here.
    // The empty test comes first because back() needs a non-empty text.
    if (bytes.empty() || text.back() == ',') {
        return std::nullopt;
    }
    return bytes;
}

// Checks one typed argument against its kind; the error names what was expected.
std::optional<std::string> take_argument(const ArgSpec& signature, const std::string& text, TypedArg& arg) {
    switch (signature.kind) {
    case ArgKind::channel:
    case ArgKind::word:
    case ArgKind::selector:
    case ArgKind::uword: {
        // A word may be written signed or as its unsigned bit pattern (0xFFFFFFFF).
        const auto value = parse_integer(text, int32_low, uint32_high);
        if (!value) {
            return "'" + text + "' is not a 32-bit integer";
        }
        // The cast wraps modulo 2^32, so -1 and 0xFFFFFFFF give the same word.
        arg.number = static_cast<std::uint32_t>(*value);
        return std::nullopt;
    }
    case ArgKind::text_in:
        arg.text = text;
        // The word null stands for a null pointer just where the signature marks the text as
        // nullable; elsewhere it is the ordinary four-letter text.
        arg.null_text = signature.size == nullable_text && text == "null";
        return std::nullopt;
    case ArgKind::bytes_in: {
        auto bytes = parse_bytes(text);
        if (!bytes) {
            return "'" + text + "' is not a comma-separated list of byte values (0 to 255)";
        }
        arg.bytes = std::move(*bytes);
        return std::nullopt;
    }
    // parse_call skips the kinds that typed_by_user refuses before it gets here, so this answer
    // points to a kind that was added there but not in this switch.
    default: return "internal: not a typed argument";
    }
}

} // namespace

bool takes_one_byte(std::string_view export_name, std::string_view parameter) {
    return std::any_of(byte_parameters.begin(), byte_parameters.end(), [&](const ByteParameters& rule) {
        return rule.export_name == export_name &&
               std::find(rule.names.begin(), rule.names.end(), parameter) != rule.names.end();
    });
}

// The index runs over all arguments, including those the user does not type, because the help's
// parameter list is looked up by the same position. Without help, or with a shorter list, the
// empty name makes placeholder fall back to the kind.
std::string usage_of(const ExportSpec& signature) {
    std::string text(signature.name);
    const ExportHelp* help = help_of(signature.name);
    for (std::size_t i = 0; i < signature.args.size(); ++i) {
        if (typed_by_user(signature.args[i].kind)) {
            text += ' ';
            text += placeholder(signature.args[i], help != nullptr && i < help->parameters.size() ? help->parameters[i]
                                                                                                  : std::string_view{});
        }
    }
    return text;
}

// Accepts decimal or 0x hexadecimal with an optional leading minus, and nothing around it: no
// spaces, no plus sign. A leading zero does not mean octal, so "010" is 10, and "-0x10" is -16.
std::optional<std::int64_t> parse_integer(const std::string& text, std::int64_t low, std::int64_t high) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    if (first != last && *first == '-') {
        negative = true;
        ++first;
    }
    int base = 10;
    // At least one digit must follow the prefix. A bare "0x" stays in base 10, where parsing stops
    // at the x and the end test below refuses it.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    // Catches empty text, a lone "-", and a second sign, as in "--5" or "0x-5".
    if (first == last || *first == '-' || *first == '+') {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(first, last, magnitude, base);
    // Requiring end == last refuses trailing characters, as in "12a". Holding the magnitude to
    // INT64_MAX keeps the conversion and the negation below from overflowing.
    if (ec != std::errc{} || end != last || magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Gives the word shown for an argument in a usage line. The name counts for word kinds alone:
// "address" becomes ADDRESS and "p1" becomes WORD or UWORD, while "period" is still a name because
// no digit follows its p.
std::string placeholder(const ArgSpec& arg, std::string_view name) {
    // A parameter word the header names for what it is (address, length) is shown by that
    // name; the numbered ones (p1, p2, ...) by their kind.
    const bool named =
        !name.empty() && !(name.size() >= 2 && name[0] == 'p' && std::isdigit(static_cast<unsigned char>(name[1])));
    switch (arg.kind) {
    case ArgKind::channel: return "CHANNEL";
    case ArgKind::selector: return "SELECTOR";
    case ArgKind::word:
    case ArgKind::uword: {
        if (!named) {
            return arg.kind == ArgKind::word ? "WORD" : "UWORD";
        }
        std::string upper(name);
        // The lambda takes unsigned char because std::toupper is undefined for negative char
        // values.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return upper;
    }
    case ArgKind::text_in: return arg.size == nullable_text ? "TEXT|null" : "TEXT";
    case ArgKind::bytes_in: return "BYTE,BYTE,...";
    default: return "";
    }
}

// Checks in a fixed order and stops at the first error, so a line yields one message. Later checks
// build on earlier ones: the byte limits, for instance, are tested after the argument count is
// known to be right.
ParsedCall parse_call(const std::vector<std::string>& words) {
    ParsedCall parsed;
    if (words.empty()) {
        parsed.error = "no export named (call NAME ARG...; kalvesta-cli list shows them all)";
        return parsed;
    }
    CallLine call;
    call.signature = find_export_by_any_name(words[0]);
    if (call.signature == nullptr) {
        parsed.error = unknown_export_message(words[0]);
        return parsed;
    }

    std::vector<std::string> positional;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--csv" || word == "--plot" || word == "--sigrok" || word == "--repeat") {
            // An option as the last word has no value to take. Otherwise ++i below steps over the
            // value, so that it is not read again as an argument. An option given twice keeps its
            // last value.
            if (i + 1 == words.size()) {
                parsed.error = word + " needs a value";
                return parsed;
            }
            const std::string& value = words[++i];
            if (word == "--repeat") {
                const auto n = parse_integer(value, 1, max_repeat);
                if (!n) {
                    parsed.error =
                        "--repeat needs a count from 1 to " + std::to_string(max_repeat) + ", not '" + value + "'";
                    return parsed;
                }
                // The cast loses nothing, because parse_integer has already limited the count to 1
                // to max_repeat.
                call.repeat = static_cast<std::uint32_t>(*n);
            } else {
                (word == "--csv" ? call.csv_path : word == "--plot" ? call.plot_path : call.sigrok_path) = value;
            }
        } else if (word.starts_with("--")) {
            parsed.error = "unknown option '" + word + "'";
            return parsed;
        } else {
            // A single dash does not make an option, so a negative number such as -5 arrives here
            // as an argument.
            positional.push_back(word);
        }
    }

    std::size_t next = 0;
    bool has_samples = false;
    bool rolling = false;
    // One pass does two jobs: it notes whether the export fills a sample record, and it pairs the
    // typed words with the arguments that want them. A rolling record counts as samples too.
    for (const ArgSpec& arg : call.signature->args) {
        rolling = rolling || arg.kind == ArgKind::roll_record || arg.kind == ArgKind::roll_record_v1v2;
        has_samples = has_samples || rolling || arg.kind == ArgKind::block_record || arg.kind == ArgKind::data_record;
        if (!typed_by_user(arg.kind)) {
            continue;
        }
        // Too few words: the count check below reports it. Leaving early may miss a record
        // argument further on, but that check returns before has_samples or rolling is used.
        if (next == positional.size()) {
            break;
        }
        TypedArg typed;
        if (auto error = take_argument(arg, positional[next], typed)) {
            parsed.error = std::string(call.signature->name) + ": " + *error;
            return parsed;
        }
        call.args.push_back(std::move(typed));
        // Pushed together with args so that both lists keep the same indexes.
        call.typed_text.push_back(positional[next++]);
    }
    const std::size_t wanted =
        static_cast<std::size_t>(std::count_if(call.signature->args.begin(), call.signature->args.end(),
                                               [](const ArgSpec& a) { return typed_by_user(a.kind); }));
    // Also catches surplus words, which the loop above leaves unread. A wrongly written argument
    // is reported before a wrong count.
    if (positional.size() != wanted) {
        parsed.error = std::string(call.signature->name) + " takes " + std::to_string(wanted) + " argument" +
                       (wanted == 1 ? "" : "s") + ", not " + std::to_string(positional.size()) +
                       " (usage: " + usage_of(*call.signature) + ")";
        return parsed;
    }
    // Without a record there is nothing to write, so an output option is refused here instead of
    // leaving the user waiting for a file.
    if (!has_samples && (!call.csv_path.empty() || !call.plot_path.empty() || !call.sigrok_path.empty())) {
        parsed.error = std::string(call.signature->name) +
                       " fills no record: --csv, --plot and --sigrok need a block or rolling read";
        return parsed;
    }
    if (auto error = byte_parameter_error(call)) {
        parsed.error = *error;
        return parsed;
    }
    // The comparison respects case, so FILE.SVG is refused as well.
    if (!call.plot_path.empty() && !call.plot_path.ends_with(".svg")) {
        parsed.error = "--plot writes SVG: name the file FILE.svg, not '" + call.plot_path + "'";
        return parsed;
    }
    if (!call.sigrok_path.empty() && !call.sigrok_path.ends_with(".sr")) {
        parsed.error = "--sigrok writes a sigrok session: name the file FILE.sr, not '" + call.sigrok_path + "'";
        return parsed;
    }
    // A session is one capture at one rate: the reads of a rolling acquisition follow one
    // another, repeated block reads are captures of their own.
    if (!call.sigrok_path.empty() && call.repeat > 1 && !rolling) {
        parsed.error = "--sigrok holds one continuous capture: with --repeat, only of a rolling read";
        return parsed;
    }
    if (auto error = same_file_error(call)) {
        parsed.error = *error;
        return parsed;
    }
    // Comes last because it touches the disk: a line that is wrong in some other way creates no
    // file, not even for a moment.
    for (const std::string* path : {&call.csv_path, &call.plot_path, &call.sigrok_path}) {
        if (!path->empty() && !file_writable(*path)) {
            parsed.error = "cannot write '" + *path + "'";
            return parsed;
        }
    }
    // The one place where the call is set, so a caller can test parsed.call to tell success from
    // failure.
    parsed.call = std::move(call);
    return parsed;
}

// Parses all lines even after an error, so that one run shows the mistakes of the whole file. The
// calls are all returned or none are, which keeps a half-correct file from being partly carried
// out.
RunFile parse_run_text(const std::string& text, const std::string& path) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    // A byte order mark left in place would stick to the first word and make its export name
    // unknown.
    std::istringstream lines(text.starts_with(byte_order_mark) ? text.substr(byte_order_mark.size()) : text);
    RunFile file;
    std::string line;
    // Blank and comment lines advance the number too, so the error shows the line an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto words = split_line(line);
        if (words.empty()) {
            continue;
        }
        ParsedCall parsed = parse_call(words);
        if (!parsed.call) {
            file.errors.push_back(path + ":" + std::to_string(number) + ": " + parsed.error);
        } else if (file.errors.empty()) {
            file.calls.push_back(std::move(*parsed.call));
        }
    }
    // Drops the calls collected before the first error; those after it were not added.
    if (!file.errors.empty()) {
        file.calls.clear();
    }
    return file;
}

RunFile read_run_file(const std::string& path) {
    std::error_code ignored;
    // On Linux a directory can be opened as a stream and fails at the first read, so it is tested
    // beforehand to give a clear message.
    if (std::filesystem::is_directory(path, ignored)) {
        return {{}, {"cannot read '" + path + "': it is a directory"}};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {{}, {"cannot read '" + path + "'"}};
    }
    std::ostringstream text;
    // Inserting an empty buffer sets the fail bit of `text`, which the test below would take for a
    // read error. With the peek, an empty file counts as a run file without calls.
    if (file.peek() != std::char_traits<char>::eof()) {
        text << file.rdbuf();
    }
    if (file.bad() || text.fail()) {
        return {{}, {"cannot read '" + path + "': a read error"}};
    }
    return parse_run_text(text.str(), path);
}

// Cuts the line at the first '#', wherever it stands, and splits the rest at white space:
// "_READ_EEPROM 0 16 # start" gives three words. The carriage return of a Windows line ending is
// white space too and disappears here. There is no quoting, so a word cannot contain a space.
std::vector<std::string> split_line(const std::string& line) {
    std::vector<std::string> words;
    std::stringstream in(line.substr(0, line.find('#')));
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

} // namespace kalvesta::cli
