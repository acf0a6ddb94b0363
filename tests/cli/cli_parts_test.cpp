// kalvesta-cli's collecting of repeated reads: each read its own trace of the plot and its own
// rows of the CSV, never joined to another read's samples, and the header's announced count
// and meaning taken from the board description.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "collected.h"
#include "output.h"
#include "plot.h"
#include "sigrok.h"
#include "zip_writer.h"

namespace {

using namespace kalvesta::cli;

kalvesta::cli::Outcome two_channels(std::vector<std::int16_t> first, std::vector<std::int16_t> second) {
    kalvesta::cli::Outcome outcome;
    outcome.has_record = true;
    outcome.channels = {std::move(first), std::move(second)};
    return outcome;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(CliCollecting, CsvRowsOfRepeatedReadsCarryTheirReadAndNeverPairTwoReads) {
    const auto path = std::filesystem::temp_directory_path() / "kalvesta-cli-parts-test.csv";
    CsvStream csv;
    // Unequal counts: channel 1 is ahead of channel 2 in the first read, behind in the second.
    ASSERT_TRUE(csv.add(path.string(), two_channels({10, 11, 12}, {20}), 1));
    ASSERT_TRUE(csv.add(path.string(), two_channels({13}, {21, 22}), 2));
    ASSERT_TRUE(csv.finish());
    EXPECT_EQ(read_file(path), "read,index,channel_1,channel_2\n"
                               "1,0,10,20\n1,1,11,\n1,2,12,\n"
                               "2,0,13,21\n2,1,,22\n");
    std::filesystem::remove(path);
}

TEST(CliCollecting, RepeatedCapturesAreSeparateTracesAtTheirOwnTimes) {
    Collected collected;
    // Three 50-sample captures 1 ms apart, each 5 ms long at a period of 100 us.
    for (int read = 0; read < 3; ++read) {
        collected.add({std::vector<std::int16_t>(50, static_cast<std::int16_t>(read))}, 0.001 * read);
    }
    ASSERT_EQ(collected.traces.size(), 3U);
    const std::string svg = svg_plot("three captures", collected, PlotAxes{1e-4, {}});
    const std::regex polyline("<polyline [^>]*data-read=\"(\\d)\" points=\"([-0-9.]+),[^\"]*? ([-0-9.]+),[-0-9.]+\"");
    std::vector<std::pair<double, double>> spans;
    for (auto m = std::sregex_iterator(svg.begin(), svg.end(), polyline); m != std::sregex_iterator(); ++m) {
        spans.emplace_back(std::stod((*m)[2]), std::stod((*m)[3]));
    }
    ASSERT_EQ(spans.size(), 3U) << svg;
    // Each starts 1 ms after the one before and runs 4.9 ms: overlapping, never one line.
    const double per_ms = (spans[1].first - spans[0].first);
    EXPECT_GT(per_ms, 0);
    EXPECT_NEAR(spans[2].first - spans[1].first, per_ms, 1e-3);
    EXPECT_NEAR(spans[0].second - spans[0].first, 4.9 * per_ms, 1e-2);
    EXPECT_NE(svg.find("time (ms)"), std::string::npos);
    EXPECT_NE(svg.find("3 reads)"), std::string::npos);
}

TEST(CliCollecting, ReadsWithoutTheirTimesAreOverlaidAndSaidSo) {
    Collected collected;
    for (int read = 0; read < 2; ++read) {
        collected.add({{1, 2, 3}, {4, 5, 6}});
    }
    const std::string svg = svg_plot("raw", collected, PlotAxes{});
    const std::regex polyline("<polyline [^>]*points=\"([-0-9.]+),");
    std::vector<double> starts;
    for (auto m = std::sregex_iterator(svg.begin(), svg.end(), polyline); m != std::sregex_iterator(); ++m) {
        starts.push_back(std::stod((*m)[1]));
    }
    ASSERT_EQ(starts.size(), 4U);
    EXPECT_TRUE(std::all_of(starts.begin(), starts.end(), [&](double x) { return x == starts[0]; }));
    EXPECT_NE(svg.find("2 reads overlaid from their first samples"), std::string::npos);
    EXPECT_NE(svg.find("sample index"), std::string::npos);
    EXPECT_NE(svg.find(">raw<"), std::string::npos);
}

TEST(CliCollecting, ManyReadsStayWithinThePlotsBudget) {
    Collected collected;
    for (int read = 0; read < 2000; ++read) {
        collected.add({std::vector<std::int16_t>(500, 1), std::vector<std::int16_t>(500, 2)}, read * 0.05);
    }
    std::size_t kept = 0;
    for (const Trace& t : collected.traces) {
        kept += t.kept.size();
    }
    EXPECT_LE(kept, Collected::plot_budget);
    EXPECT_LE(collected.traces.size(), 2 * Collected::read_budget);
    EXPECT_EQ(collected.summaries[0].count, 1000000U);
    EXPECT_EQ(collected.reads, 2000U);
}

// ---- --sigrok: the session file's parts (sigrok-cli reads whole files back in cli_test.py) ----

TEST(CliSigrok, ZipEntriesCarryTheCrcOfZip) {
    const std::string check = "123456789"; // the CRC-32's published check value
    EXPECT_EQ(crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())), 0xCBF43926U);
    EXPECT_EQ(crc32_of({}), 0U);
}

TEST(CliSigrok, SampleRateOnlyWhereWholeHertzStateThePeriod) {
    const std::vector<std::pair<std::optional<double>, std::optional<std::uint64_t>>> cases = {
        {100e-6, 10000},    {3e-6, 333333}, {1.0, 1},    {2e-9, 500000000},
        {std::nullopt, {}}, {0.0, {}},      {-1e-3, {}}, {2.0, {}}, // 0.5 Hz
        {0.3, {}},                                                  // 3.33 Hz: 3 Hz would be a tenth off
    };
    for (const auto& [period, rate] : cases) {
        EXPECT_EQ(sigrok_samplerate(period), rate) << (period ? *period : -0.0);
    }
}

TEST(CliSigrok, MetadataNamesEveryChannelAsItsIniReaderTakesThemBack) {
    EXPECT_EQ(sigrok_metadata({"channel 1 (mV)", "channel 2 (raw)"}, 10000),
              "[device 1]\nsamplerate=10000\ntotal analog=2\nanalog1=channel 1 (mV)\nanalog2=channel 2 (raw)\n");
    EXPECT_EQ(sigrok_metadata({" a\\b\n"}, std::nullopt), "[device 1]\ntotal analog=1\nanalog1=\\sa\\\\b\\n\n");
    const std::string micro = "\xC2\xB5"; // UTF-8, as a description's symbols are
    EXPECT_EQ(sigrok_channel_name(1, kalvesta::hosts::Unit{"current", micro + "A", 1.0}), "channel 2 (" + micro + "A)");
    EXPECT_EQ(sigrok_channel_name(0, std::nullopt), "channel 1 (raw)");
}

// Whole, as bytes: a Windows text stream would end at the first Ctrl-Z byte.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

kalvesta::cli::Outcome described(std::vector<std::int16_t> first, std::vector<std::int16_t> second, double period_s) {
    kalvesta::cli::Outcome outcome = two_channels(std::move(first), std::move(second));
    outcome.record_meaning.period_s = period_s;
    outcome.record_meaning.units = {kalvesta::hosts::Unit{"voltage", "V", 0.5}, std::nullopt};
    return outcome;
}

TEST(CliSigrok, ReadsThatCannotShareOneTimeAxisEndTheSession) {
    // The session keeps the reads before the one refused, whole; the call is said to fail.
    const struct {
        const char* name;
        kalvesta::cli::Outcome second;
        const char* problem;
    } cases[] = {
        {"another period", described({7}, {6}, 200e-6), "read 2 has another sample period"},
        {"after unequal counts", described({7}, {6}, 100e-6), "read 1 holds unequal counts"},
    };
    const auto path = std::filesystem::temp_directory_path() / "kalvesta-cli-parts-test.sr";
    for (const auto& c : cases) {
        SigrokStream sigrok;
        const bool unequal = std::string_view(c.name) == "after unequal counts";
        ASSERT_TRUE(sigrok.add(
            path.string(),
            described({2, 4}, unequal ? std::vector<std::int16_t>{3} : std::vector<std::int16_t>{3, 5}, 100e-6), 1))
            << c.name;
        EXPECT_FALSE(sigrok.add(path.string(), c.second, 2)) << c.name;
        EXPECT_FALSE(sigrok.finish()) << c.name;
        EXPECT_NE(sigrok.problem().find(c.problem), std::string::npos) << sigrok.problem();
        const std::string file = read_bytes(path);
        // Stored entries: the metadata stands in the file as it is; channel 1's values, the
        // samples times 0.5, are the float32 1.0 and 2.0.
        EXPECT_NE(
            file.find("[device 1]\nsamplerate=10000\ntotal analog=2\nanalog1=channel 1 (V)\nanalog2=channel 2 (raw)\n"),
            std::string::npos)
            << c.name;
        EXPECT_NE(file.find(std::string("analog-1-1-1\0\0\x80\x3F\0\0\0\x40", 20)), std::string::npos) << c.name;
        EXPECT_EQ(file.find("analog-1-1-2"), std::string::npos) << c.name;
        EXPECT_EQ(file.find(std::string("\0\0\x60\x40", 4)), std::string::npos) << c.name; // read 2's 7 * 0.5
    }
    std::filesystem::remove(path);
}

} // namespace
