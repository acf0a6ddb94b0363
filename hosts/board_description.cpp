/*
 * Reads a board description from JSON and applies it to raw header and result words, giving them
 * names, units and seconds. Reading runs from read_board_description through
 * parse_board_description to description_of, whose helpers throw on a wrong entry;
 * parse_board_description turns the exception into an error text that starts with the path.
 * record_meaning and result_meaning then take the finished description by pointer, where null
 * means raw values, and tolerate words the data does not reach. choose_description ties this
 * together for a host, picking the file by explicit name, environment variable or the board's own
 * name.
 */
#include "board_description.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace kalvesta::hosts {
namespace {

using nlohmann::json;

constexpr const char* format_name = "kalvesta-board-description";
constexpr int format_version = 1;
// Far beyond any record or result array; a larger index is a mistake in the file.
constexpr std::uint64_t max_word = 1000;
// The position in this list is the index into BoardDescription::rolling, and record_meaning
// indexes the same array by the CardKind value, so both orders must stay equal.
constexpr std::array<const char*, 3> card_keys = {"ISA", "USB", "USB_JOV"};

// A description that is not what the format says: the message names the place.
struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value that is no object is reported like a missing key. Either way the error carries `where`,
// the place in the file, which a library exception from at() would not name.
const json& member(const json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) {
        throw Broken(where + ": \"" + key + "\" is missing");
    }
    return object.at(key);
}

// The unsigned test refuses negative numbers, fractions and texts before get() converts anything,
// so the index is 0 to 999. It is not compared with a real header here; word_at and result_meaning
// do that when data arrives.
std::size_t word_index(const json& field, const std::string& where) {
    const json& word = member(field, "word", where);
    if (!word.is_number_unsigned() || word.get<std::uint64_t>() >= max_word) {
        throw Broken(where + ": \"word\" must be a word index (0 to 999)");
    }
    return word.get<std::size_t>();
}

// Looks a unit name up in the file's "units" table. The string test must come first, because
// get<std::string>() throws on another type. Once the name is found, errors name "units.KEY"
// instead of `where`, since the mistake is then in the table and not at its user.
Unit unit_of(const json& units, const json& name, const std::string& where) {
    if (!name.is_string() || !units.contains(name.get<std::string>())) {
        throw Broken(where + ": the unit " + name.dump() + " is not among \"units\"");
    }
    const std::string key = name.get<std::string>();
    const json& entry = units.at(key);
    const std::string at = "units." + key;
    const json& quantity = member(entry, "quantity", at);
    const json& symbol = member(entry, "symbol", at);
    const json& scale = member(entry, "scale", at);
    if (!quantity.is_string() || !symbol.is_string() || !scale.is_number()) {
        throw Broken(at + ": \"quantity\" and \"symbol\" are texts, \"scale\" a number");
    }
    return {quantity.get<std::string>(), symbol.get<std::string>(), scale.get<double>()};
}

// Reads a word index and its time unit. For "periods" counts_per_second keeps its default and is
// not used; seconds_of multiplies by the sample period instead. For "us" it becomes 1e6, so a word
// of 250 means 250 / 1e6 = 0.00025 s.
TimeWord time_word(const json& field, const std::string& where) {
    TimeWord time;
    time.word = word_index(field, where);
    const json& unit = member(field, "unit", where);
    // Divided by, not multiplied: 100 us is then the double nearest 1e-4 s, as in every reader.
    static const std::map<std::string, double, std::less<>> per_second = {{"s", 1.0}, {"ms", 1e3}, {"us", 1e6}};
    if (unit == "periods") {
        time.in_periods = true;
    } else if (unit.is_string() && per_second.contains(unit.get<std::string>())) {
        time.counts_per_second = per_second.at(unit.get<std::string>());
    } else {
        throw Broken(where + ": \"unit\" is one of s, ms, us, periods");
    }
    return time;
}

// Reads one record family's header words. An absent key leaves its field empty, which later means
// unknown, while a key that is present but malformed throws and so rejects the whole file.
HeaderWords header_words(const json& family, const json& units, const std::string& where) {
    if (!family.is_object()) {
        throw Broken(where + " must be an object");
    }
    HeaderWords words;
    if (family.contains("samples")) {
        words.samples = word_index(family["samples"], where + ".samples");
    }
    if (family.contains("read")) {
        words.read = word_index(family["read"], where + ".read");
    }
    if (family.contains("period")) {
        words.period = time_word(family["period"], where + ".period");
        // The period is what converts a time given in periods to seconds, so it needs a unit of
        // its own; counted in periods it would refer to itself.
        if (words.period->in_periods) {
            throw Broken(where + ".period: a period is not counted in periods");
        }
    }
    if (family.contains("first_sample")) {
        words.first_sample = time_word(family["first_sample"], where + ".first_sample");
    }
    if (family.contains("channel_units")) {
        const std::string at = where + ".channel_units";
        const json& field = family["channel_units"];
        ChannelUnits channel_units;
        channel_units.word = word_index(field, at);
        const json& codes = member(field, "codes", at);
        if (!codes.is_object()) {
            throw Broken(at + ".codes must be an object");
        }
        // JSON object keys are texts, so each code is parsed to the integer that the header word
        // will hold. Reaching the end of the stream proves that the whole key was used: "3"
        // passes, "3x" stops at the x and is refused, and a number too large for 32 bits fails the
        // extraction. The pair gives the units of the two channels, in order.
        for (const auto& [code, pair] : codes.items()) {
            std::int32_t value = 0;
            std::istringstream parse(code);
            if (!(parse >> value) || !parse.eof() || !pair.is_array() || pair.size() != 2) {
                throw Broken(at + ".codes: \"" + code + "\" must be a whole number giving two units");
            }
            channel_units.codes[value] = {unit_of(units, pair[0], at), unit_of(units, pair[1], at)};
        }
        words.channel_units = std::move(channel_units);
    }
    return words;
}

BoardDescription description_of(const json& root, const std::string& path) {
    // Format and version are checked before the rest, so a foreign file or another version is
    // refused for what it is and not for some field that differs. member also proves here that
    // root is an object, which the lookups below rely on.
    if (member(root, "format", "the file") != format_name) {
        throw Broken(std::string("\"format\" is not \"") + format_name + "\"");
    }
    if (member(root, "version", "the file") != format_version) {
        throw Broken("\"version\" " + root["version"].dump() + " is not 1, the one this reader knows");
    }
    BoardDescription description;
    description.path = path;
    const json& board = member(root, "board", "the file");
    if (!board.is_string()) {
        throw Broken("\"board\" must be a text");
    }
    description.board = board.get<std::string>();
    // Without "units" the table is empty, so a file that names no unit still loads and one that
    // does gets the "not among" error from unit_of.
    const json units = root.value("units", json::object());
    // root is const, and operator[] on a const object is undefined for an absent key, so a
    // contains test has to precede each such lookup.
    if (root.contains("block")) {
        description.block = header_words(root["block"], units, "block");
    }
    if (root.contains("data")) {
        description.data = header_words(root["data"], units, "data");
    }
    if (root.contains("rolling")) {
        for (std::size_t card = 0; card < card_keys.size(); ++card) {
            if (root["rolling"].contains(card_keys[card])) {
                description.rolling[card] = header_words(root["rolling"][card_keys[card]], units,
                                                         std::string("rolling.") + card_keys[card]);
            }
        }
    }
    if (root.contains("results")) {
        for (const auto& [name, list] : root["results"].items()) {
            const std::string at = "results." + name;
            if (!list.is_array()) {
                throw Broken(at + " must be a list of words");
            }
            std::vector<ResultWord> words;
            for (const json& entry : list) {
                ResultWord word;
                word.word = word_index(entry, at);
                const json& word_name = member(entry, "name", at);
                if (!word_name.is_string()) {
                    throw Broken(at + ": \"name\" must be a text");
                }
                word.name = word_name.get<std::string>();
                // word_index has already proved that entry is an object. Without "unit" the word
                // keeps its name, and its value stays the raw number.
                if (entry.contains("unit")) {
                    word.unit = unit_of(units, entry["unit"], at);
                }
                words.push_back(std::move(word));
            }
            description.results[name] = std::move(words);
        }
    }
    return description;
}

// The description may speak of a word that this header does not have; that yields no value instead
// of a read past the span.
std::optional<std::int32_t> word_at(std::span<const std::int32_t> header, std::size_t word) {
    if (word >= header.size()) {
        return std::nullopt;
    }
    return header[word];
}

// Converts a described time word to seconds, or gives nothing when the time is not described, lies
// beyond the header, or counts in periods while the period is unknown.
std::optional<double> seconds_of(std::span<const std::int32_t> header, const std::optional<TimeWord>& time,
                                 std::optional<double> period_s) {
    if (!time) {
        return std::nullopt;
    }
    const auto word = word_at(header, time->word);
    if (!word) {
        return std::nullopt;
    }
    if (time->in_periods) {
        // Taken as signed here, so a first sample can lie before time zero: a word of -20 with a
        // period of 0.0001 s gives -0.002 s.
        return period_s ? std::optional<double>(double(*word) * *period_s) : std::nullopt;
    }
    // Board times are counts since a start: the word's bits, unsigned.
    return double(static_cast<std::uint32_t>(*word)) / time->counts_per_second;
}

// Explicit ASCII ranges keep the answer independent of the locale. Neither slash nor backslash
// passes, so a name made of these characters stays one file name when it is joined to a directory.
bool plain_name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

#ifdef _WIN32
constexpr char path_separator = ';';
constexpr const char* search_variable = "PATH";
#else
constexpr char path_separator = ':';
constexpr const char* search_variable = "LD_LIBRARY_PATH";
#endif

} // namespace

DescriptionRead parse_board_description(std::string_view text, const std::string& path) {
    // With exceptions switched off, a syntax error comes back as a discarded value, which the next
    // test turns into an error text.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        return {std::nullopt, path + ": not JSON"};
    }
    try {
        return {description_of(root, path), {}};
    } catch (const Broken& broken) {
        return {std::nullopt, path + ": " + broken.what()};
    } catch (const nlohmann::json::exception& wrong) { // a value of another type than the format's
        return {std::nullopt, path + ": " + wrong.what()};
    }
}

// An empty file opens and gives an empty text, so it is reported as "not JSON" by the parser, not
// as unreadable.
DescriptionRead read_board_description(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) {
        text << file.rdbuf();
    }
    if (!file || file.bad()) {
        return {std::nullopt, path + ": cannot be read"};
    }
    return parse_board_description(text.str(), path);
}

// Translates one record's header by the description of its family; `card` matters for rolling
// records alone. What is not described or not in the header stays empty in the result, and no
// error is raised.
RecordMeaning record_meaning(const BoardDescription* description, RecordFamily family, CardKind card,
                             std::span<const std::int32_t> header) {
    RecordMeaning meaning;
    if (description == nullptr) {
        return meaning;
    }
    const HeaderWords& words = family == RecordFamily::block  ? description->block
                               : family == RecordFamily::data ? description->data
                                                              : description->rolling[static_cast<std::size_t>(card)];
    if (words.samples) {
        if (const auto count = word_at(header, *words.samples)) {
            // A zero or negative count becomes 0, which shows no samples. That differs from an
            // empty `samples`, for which shown_samples shows all that were delivered.
            meaning.samples = *count > 0 ? static_cast<std::size_t>(*count) : 0;
        }
    }
    if (words.read) {
        meaning.read = word_at(header, *words.read);
    }
    if (words.period) {
        const auto period = word_at(header, words.period->word);
        // A period of zero or less is left unknown. This step must come before first_sample, which
        // needs period_s when it is counted in periods.
        if (period && *period > 0) {
            meaning.period_s = double(*period) / words.period->counts_per_second;
        }
    }
    meaning.first_sample_s = seconds_of(header, words.first_sample, meaning.period_s);
    if (words.channel_units) {
        if (const auto code = word_at(header, words.channel_units->word)) {
            // A code that the description does not list leaves both units empty, so the channels
            // are labelled raw.
            if (const auto found = words.channel_units->codes.find(*code); found != words.channel_units->codes.end()) {
                meaning.units = found->second;
            }
        }
    }
    return meaning;
}

// The cap matters when a record announces more than the buffer received: 500 announced and 250
// delivered shows 250.
std::size_t shown_samples(const RecordMeaning& meaning, std::size_t delivered) {
    return meaning.samples ? std::min(*meaning.samples, delivered) : delivered;
}

// Works in two passes: each word first gets a raw entry, then the described ones are overwritten
// in place. The result therefore has one entry per word, in word order, whatever the description
// covers.
std::vector<ResultValue> result_meaning(const BoardDescription* description, std::string_view export_name,
                                        std::span<const std::int32_t> words) {
    std::vector<ResultValue> values;
    for (std::size_t i = 0; i < words.size(); ++i) {
        values.push_back({i, "raw", words[i], std::nullopt, double(words[i])});
    }
    if (description == nullptr) {
        return values;
    }
    const auto found = description->results.find(export_name);
    if (found == description->results.end()) {
        return values;
    }
    for (const ResultWord& word : found->second) {
        // A described word beyond the delivered ones is skipped. If two entries describe the same
        // word, the later one stands. A raw 500 with a scale of 0.5 gives the value 250.
        if (word.word < values.size()) {
            ResultValue& value = values[word.word];
            value.name = word.name;
            value.unit = word.unit;
            value.value = word.unit ? double(value.raw) * word.unit->scale : double(value.raw);
        }
    }
    return values;
}

std::string unit_label(const std::optional<Unit>& unit) {
    return unit ? unit->quantity + " (" + unit->symbol + ")" : "raw";
}

std::string board_name_of(std::string_view information_text) {
    // Without a '/', find returns npos and the whole text is the name. "ABC-1/2.0" gives "ABC-1";
    // a name over 64 characters counts as none.
    const std::string_view name = information_text.substr(0, information_text.find('/'));
    if (name.empty() || name.front() == '.' || name.size() > 64) {
        return {};
    }
    for (char c : name) {
        if (!plain_name_character(c)) {
            return {};
        }
    }
    return std::string(name);
}

std::string description_file_name(std::string_view board_name) { return std::string(board_name) + ".board.json"; }

std::vector<std::string> description_directories(const std::string& program_dir) {
    std::vector<std::string> directories;
    if (const char* search = std::getenv(search_variable)) {
        std::string entry;
        std::istringstream list(search);
        while (std::getline(list, entry, path_separator)) {
            // An empty entry, as from two separators in a row, would make the candidate path start
            // at the root directory, so it is dropped.
            if (!entry.empty()) {
                directories.push_back(entry);
            }
        }
    }
    if (!program_dir.empty()) {
        directories.push_back(program_dir);
    }
    return directories;
}

// Tries the sources in order and stops at the first that applies. A description and an error are
// never both set; neither set means raw values.
DescriptionChoice choose_description(const std::string& named, std::string_view information_text,
                                     const std::string& program_dir) {
    DescriptionChoice choice;
    std::string path = named;
    if (path.empty()) {
        const char* variable = std::getenv(description_variable);
        path = variable != nullptr ? variable : "";
    }
    // Tested after the environment variable is read, so "none" works from both places. `named`
    // tells the caller that raw values were asked for.
    if (path == "none") {
        choice.named = true;
        return choice;
    }
    // A named file is taken as it is: its board name is not compared with the connected board's,
    // and a failure does not fall back to the search.
    if (!path.empty()) {
        choice.named = true;
        DescriptionRead read = read_board_description(path);
        choice.description = std::move(read.description);
        choice.error = std::move(read.error);
        return choice;
    }
    const std::string board = board_name_of(information_text);
    if (board.empty()) {
        return choice;
    }
    for (const std::string& directory : description_directories(program_dir)) {
        const std::string candidate = directory + "/" + description_file_name(board);
        // A candidate that cannot be opened is passed over silently. The first that opens decides,
        // even if it turns out broken, so a mistake is reported and not hidden by a file in a
        // later directory.
        if (!std::ifstream(candidate).good()) {
            continue;
        }
        DescriptionRead read = read_board_description(candidate);
        // The file name alone is not enough: the "board" text inside must match too, or another
        // board's scales would be applied. The message is built from the old description before
        // the assignment replaces it.
        if (read.description && read.description->board != board) {
            read = {std::nullopt, candidate + ": describes board \"" + read.description->board + "\", not \"" + board +
                                      "\""};
        }
        choice.description = std::move(read.description);
        choice.error = std::move(read.error);
        return choice;
    }
    return choice;
}

} // namespace kalvesta::hosts
