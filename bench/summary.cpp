/*
 * Gathers one measure per benchmark name as the runs are reported, then prints a row for each path
 * that has a usable one. ReportRuns fills measures_, so print_summary belongs after the runs. The
 * lookup uses the names run_name builds, and a benchmark registered under any other name stays out
 * of the table.
 */
#include "summary.h"

#include <unistd.h>

#include <cstdio>

#include "variants.h"

namespace kalvesta::bench {

SummaryReporter::SummaryReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& reports) {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        // With repetitions the median stands for the run; a single run stands for itself.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median) {
            continue;
        }
        Measure measure;
        measure.ok = !run.error_occurred;
        // This comes in the run's own time unit, so it is nanoseconds only while the benchmarks
        // keep that unit.
        measure.ns = run.GetAdjustedRealTime();
        const auto counter = run.counters.find("allocs");
        if (counter != run.counters.end()) {
            measure.allocations = counter->second.value;
        }
        // Repetitions share their name with the median, which is reported after them and so
        // replaces their single values.
        measures_[run.run_name.str()] = measure;
    }
}

namespace {

void print_allocations(double value) {
    if (value < 0) {
        std::printf(" %7s", "n/a");
    } else {
        std::printf(" %7.2f", value);
    }
}

} // namespace

void SummaryReporter::print_summary() const {
    std::printf("\n%-18s %-24s %9s %9s %6s %9s %6s %9s %7s %7s %7s\n", "path", "export", "base ns", "off ns", "off/b",
                "on ns", "on/b", "trace ns", "al base", "al off", "al on");
    for (const PathCase& path : path_cases()) {
        const auto find = [&](Variant variant) -> Measure {
            const auto it = measures_.find(run_name(path, variant));
            // A variant that did not run yields ns 0, allocations -1 (printed as n/a) and ok
            // false.
            return it != measures_.end() ? it->second : Measure{};
        };
        const Measure base = find(Variant::baseline);
        const Measure off = find(Variant::trace_off);
        const Measure on = find(Variant::trace_on);
        if (!base.ok && !off.ok && !on.ok) {
            continue; // filtered out of this run
        }
        // Times of 40 ns for the baseline, 50 with the trace off and 90 with it on give 1.25, 2.25
        // and a trace cost of 40.0. Without a baseline time both ratios print as 0.00.
        std::printf("%-18s %-24s %9.1f %9.1f %6.2f %9.1f %6.2f %9.1f", path.path, path.export_name, base.ns, off.ns,
                    base.ns > 0 ? off.ns / base.ns : 0.0, on.ns, base.ns > 0 ? on.ns / base.ns : 0.0, on.ns - off.ns);
        print_allocations(base.allocations);
        print_allocations(off.allocations);
        print_allocations(on.allocations);
        std::printf("\n");
    }
    std::printf("(median ns per call; off/b and on/b: library / baseline; trace ns: on - off; al: heap "
                "allocations per call)\n");
}

} // namespace kalvesta::bench
