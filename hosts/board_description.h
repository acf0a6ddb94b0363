// What a board's words mean, read from its board description file (docs/board-description.md):
// which header word of a record announces its samples, its sample period, its first sample's
// time and each channel's unit and scale, and what each result word of a meter read is. The
// meaning belongs to the board, not to the library: without a description a host shows the
// raw words and raw samples, labelled "raw".
//
// The C++ hosts' reader; the Python binding (kalvesta.board) and the .NET binding
// (Kalvesta.BoardDescription) read the same files to the same answers
// (hosts/board_description_cases.json holds them to it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records.h"

namespace kalvesta::hosts {

// A value shown is the raw word (or sample) times `scale`, in `symbol`.
struct Unit {
    std::string quantity; // "voltage"
    std::string symbol;   // "mV"
    double scale = 1.0;
};

// A header word that holds a time: in counts of 1 / `counts_per_second` seconds, or in sample
// periods.
struct TimeWord {
    std::size_t word = 0;
    bool in_periods = false;
    double counts_per_second = 1.0;
};

// The unit of each channel, told by a header word's code.
struct ChannelUnits {
    std::size_t word = 0;
    std::map<std::int32_t, std::array<std::optional<Unit>, 2>> codes;
};

// What the header words of one family's records mean; an absent field is not described.
struct HeaderWords {
    std::optional<std::size_t> samples; // samples per channel the record announces
    std::optional<std::size_t> read;    // the read's number in its acquisition
    std::optional<TimeWord> period;
    std::optional<TimeWord> first_sample;
    std::optional<ChannelUnits> channel_units;
};

struct ResultWord {
    std::size_t word = 0;
    std::string name;
    std::optional<Unit> unit; // none: a count or code, shown as it stands
};

struct BoardDescription {
    std::string path;  // the file it was read from
    std::string board; // the name the board gives itself in its information texts
    HeaderWords block; // block records (the scope and the other block reads)
    HeaderWords data;  // the data record of byte samples
    std::array<HeaderWords, 3> rolling; // rolling records, by card kind (CardKind's order)
    std::map<std::string, std::vector<ResultWord>, std::less<>> results; // by export name
};

// Either the description or why the file is not one ("FILE: ...").
struct DescriptionRead {
    std::optional<BoardDescription> description;
    std::string error;
};

[[nodiscard]] DescriptionRead parse_board_description(std::string_view text, const std::string& path);
[[nodiscard]] DescriptionRead read_board_description(const std::string& path);

enum class RecordFamily : std::uint8_t { block, data, rolling };

// What a record's header words say, by a description (nothing at all without one).
struct RecordMeaning {
    std::optional<std::size_t> samples; // announced per channel, before any cap
    std::optional<double> period_s;
    std::optional<double> first_sample_s;
    std::optional<std::int32_t> read;
    std::array<std::optional<Unit>, 2> units;
};

// `header` is what the export filled (its words only); a described word beyond it is unknown.
[[nodiscard]] RecordMeaning record_meaning(const BoardDescription* description, RecordFamily family, CardKind card,
                                           std::span<const std::int32_t> header);

// The samples of a channel to show: those announced, at most those delivered; all delivered
// where nothing announces a count.
[[nodiscard]] std::size_t shown_samples(const RecordMeaning& meaning, std::size_t delivered);

struct ResultValue {
    std::size_t word = 0;
    std::string name; // "voltage"; "raw" where the description says nothing of the word
    std::int32_t raw = 0;
    std::optional<Unit> unit;
    double value = 0.0; // raw times the unit's scale (raw without a unit)
};

// Every result word, with its meaning where the description gives one.
[[nodiscard]] std::vector<ResultValue> result_meaning(const BoardDescription* description,
                                                     std::string_view export_name,
                                                     std::span<const std::int32_t> words);

// "voltage (mV)", or "raw" without a unit.
[[nodiscard]] std::string unit_label(const std::optional<Unit>& unit);

// ---- Finding a board's description -------------------------------------------------------

// The environment variable that names a description file (or "none": raw values).
inline constexpr const char* description_variable = "KALVESTA_BOARD_DESCRIPTION";

// The name a board gives itself: its information text up to the first '/', when it is a
// plain name (letters, digits, '-', '_', '.', not starting with '.'); else empty.
[[nodiscard]] std::string board_name_of(std::string_view information_text);

// The file of a board's description: NAME.board.json.
[[nodiscard]] std::string description_file_name(std::string_view board_name);

// Where descriptions are looked for, in order: each directory of the loader's search path
// (LD_LIBRARY_PATH; PATH on Windows), beside the board's driver library, then `program_dir`.
[[nodiscard]] std::vector<std::string> description_directories(const std::string& program_dir);

// How a host chooses its description: `named` (--board-file) first, then the environment
// variable, then the board's own name in `information_text` looked up in the directories.
// "none" asks for raw values. An empty path with no error: no description, raw values.
struct DescriptionChoice {
    std::optional<BoardDescription> description;
    std::string error; // a named file that cannot be read, or a found one that is broken
    bool named = false; // the file was named, not found: its error is the user's to mend
};
[[nodiscard]] DescriptionChoice choose_description(const std::string& named, std::string_view information_text,
                                                   const std::string& program_dir);

} // namespace kalvesta::hosts
