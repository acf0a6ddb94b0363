// The C++ hosts' reader of board descriptions against the case table that the Python and .NET
// bindings' tests read too: every record form on every card kind, result words, the board
// names that identify a description, and files that must be refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board_description.h"

#ifndef KALVESTA_SOURCE_DIR
#error "KALVESTA_SOURCE_DIR names the source tree, where the case table and the descriptions are"
#endif

namespace {

using nlohmann::json;
using namespace kalvesta::hosts;

// A file that cannot be opened gives the parser no input, so it throws and the calling test fails.
json read_json(const std::string& path) {
    std::ifstream file(path);
    return json::parse(file);
}

// Parsed on the first call and kept until the program ends, so the references the loops hold into
// it stay valid.
const json& cases() {
    static const json table = read_json(std::string(KALVESTA_SOURCE_DIR) + "/hosts/board_description_cases.json");
    return table;
}

// The description a case names: a file of the tree, an inline one, or none.
std::optional<BoardDescription> description_of(const json& name) {
    if (name.is_null()) {
        return std::nullopt;
    }
    // The table is const, so operator[] cannot add a missing key: a name used by a case must be
    // present under "descriptions".
    const json& given = cases()["descriptions"][name.get<std::string>()];
    // A string is a path below the source tree. An inline object is turned back into text so that
    // it passes through the parser too, with the case's name standing in for the file name.
    DescriptionRead read = given.is_string()
                               ? read_board_description(std::string(KALVESTA_SOURCE_DIR) + "/" + given.get<std::string>())
                               : parse_board_description(given.dump(), name.get<std::string>());
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failure
    // the case goes on with an empty description.
    EXPECT_TRUE(read.description) << read.error;
    return read.description;
}

// Any name other than "block" and "data" counts as rolling.
RecordFamily family_of(const std::string& name) {
    return name == "block" ? RecordFamily::block : name == "data" ? RecordFamily::data : RecordFamily::rolling;
}

// A null in the table means that the value must be absent, which differs from being zero.
void expect_seconds(const json& expected, const std::optional<double>& got, const char* what) {
    if (expected.is_null()) {
        EXPECT_FALSE(got) << what;
    } else {
        // Leaves only this helper, before the dereference below; the calling test continues with
        // its next check.
        ASSERT_TRUE(got) << what;
        // The tolerance is relative above one second and absolute below it: 1000 s allows 1e-6,
        // while 0.001 s allows 1e-9.
        EXPECT_NEAR(*got, expected.get<double>(), 1e-9 * std::max(1.0, std::abs(expected.get<double>()))) << what;
    }
}

TEST(BoardDescription, EveryRecordCaseMeansWhatTheTableSays) {
    // Without a minimum, an empty list would pass with no case run.
    ASSERT_GE(cases()["records"].size(), 10U);
    for (const json& c : cases()["records"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        const auto description = description_of(c["description"]);
        const std::vector<std::int32_t> header = c["header"];
        // A case without a description passes a null pointer. The card's name must be a known one,
        // since the lookup's result is dereferenced unchecked.
        const RecordMeaning meaning = record_meaning(description ? &*description : nullptr, family_of(c["family"]),
                                                     *card_kind_named(c["card"].get<std::string>()), header);
        const json& expect = c["expect"];
        std::vector<std::size_t> samples;
        for (const json& delivered : c["delivered"]) {
            samples.push_back(shown_samples(meaning, delivered.get<std::size_t>()));
        }
        // Compares length as well as values, one shown count for each delivered count, in the
        // table's order.
        EXPECT_EQ(samples, expect["samples"].get<std::vector<std::size_t>>());
        expect_seconds(expect["period_s"], meaning.period_s, "period");
        expect_seconds(expect["first_sample_s"], meaning.first_sample_s, "first sample");
        // An absent value becomes a JSON null, so one comparison covers both the present and the
        // absent case.
        EXPECT_EQ(meaning.read ? json(*meaning.read) : json(nullptr), expect["read"]);
        EXPECT_EQ(unit_label(meaning.units[0]), expect["units"][0].get<std::string>());
        EXPECT_EQ(unit_label(meaning.units[1]), expect["units"][1].get<std::string>());
    }
}

TEST(BoardDescription, EveryResultCaseMeansWhatTheTableSays) {
    for (const json& c : cases()["results"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        const auto description = description_of(c["description"]);
        const std::vector<std::int32_t> words = c["words"];
        const auto values =
            result_meaning(description ? &*description : nullptr, c["export"].get<std::string>(), words);
        // Stops the test on a length mismatch, since the loop indexes the expected list by the
        // position in values.
        ASSERT_EQ(values.size(), c["expect"].size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const json& expect = c["expect"][i];
            EXPECT_EQ(values[i].name, expect["name"].get<std::string>()) << "word " << i;
            EXPECT_NEAR(values[i].value, expect["value"].get<double>(), 1e-9) << "word " << i;
            EXPECT_EQ(values[i].unit ? json(values[i].unit->symbol) : json(nullptr), expect["symbol"]) << "word " << i;
            // The untouched input word must accompany the converted value.
            EXPECT_EQ(values[i].raw, words[i]);
        }
    }
}

TEST(BoardDescription, TheBoardsNameComesFromItsInformationText) {
    for (const json& c : cases()["board_names"]) {
        EXPECT_EQ(board_name_of(c["text"].get<std::string>()), c["name"].get<std::string>()) << c["text"];
    }
    EXPECT_EQ(description_file_name("TARVION-SIM"), "TARVION-SIM.board.json");
}

TEST(BoardDescription, BrokenFilesAreRefusedWithTheirName) {
    for (const json& c : cases()["refused"]) {
        // "bad.json" is only a label here: the text comes from the table, and the label must open
        // the error message.
        const DescriptionRead read = parse_board_description(c["text"].get<std::string>(), "bad.json");
        EXPECT_FALSE(read.description) << c["name"];
        EXPECT_TRUE(read.error.starts_with("bad.json: ")) << read.error;
    }
    const DescriptionRead missing = read_board_description("no-such-description.json");
    EXPECT_FALSE(missing.description);
    EXPECT_EQ(missing.error, "no-such-description.json: cannot be read");
}

TEST(BoardDescription, TheVirtualBoardsFileNamesTheBoardItsTextNames) {
    const DescriptionRead read =
        read_board_description(std::string(KALVESTA_SOURCE_DIR) + "/drivers/sim/TARVION-SIM.board.json");
    ASSERT_TRUE(read.description) << read.error;
    // Ties the file's board field to the name extracted from an information text, so a change to
    // either one alone fails here.
    EXPECT_EQ(read.description->board, board_name_of("TARVION-SIM/APPLI/3.1/ISA"));
}

} // namespace
