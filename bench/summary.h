// The table a run ends with: per path, the baseline's time, the library's with the trace off
// and on, their ratios to the baseline, the trace's cost and the allocations per call.
#pragma once

#include <map>
#include <string>

#include <benchmark/benchmark.h>

namespace kalvesta::bench {

struct Measure {
    double ns = 0;           // median time per call when repeated, else the single run's
    double allocations = -1; // heap allocations per call; -1 when not counted
    bool ok = false;
};

// Shows Google Benchmark's own table as usual and keeps what the summary needs.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, so that a saved run reads as plain text.
    SummaryReporter();
    void ReportRuns(const std::vector<Run>& reports) override;
    void print_summary() const;

  private:
    std::map<std::string, Measure> measures_;
};

} // namespace kalvesta::bench
