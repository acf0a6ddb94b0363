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

} // namespace
