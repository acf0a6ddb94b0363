// The benchmarks of the library's transport paths against hand-written baselines.
//   kalvesta_bench [Google Benchmark flags]   time per call, allocations per call, summary
//   kalvesta_bench --callgrind=N              N calls of every path between callgrind's
//                                             instrumentation marks, one dump per path
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "counting_alloc.h"
#include "session.h"
#include "summary.h"
#include "variants.h"

namespace kalvesta::bench {
namespace {

void measure(benchmark::State& state, const PathCase& path, Variant variant) {
    const PathCall call = enter(path, variant);
    auto memory = std::make_unique<CallerMemory>();
    std::optional<QuietStderr> quiet;
    if (variant == Variant::trace_on) {
        quiet.emplace();
    }
    call(*memory); // the first call pays for what is cold
    const uint64_t before = allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(call(*memory));
        benchmark::ClobberMemory();
    }
    const uint64_t after = allocations();
    quiet.reset();
    if (allocations_counted()) {
        state.counters["allocs"] =
            benchmark::Counter(static_cast<double>(after - before), benchmark::Counter::kAvgIterations);
    }
}

void register_all() {
    for (const PathCase& path : path_cases()) {
        for (Variant variant : kVariants) {
            benchmark::RegisterBenchmark(run_name(path, variant).c_str(), [&path, variant](benchmark::State& state) {
                measure(state, path, variant);
            })->Unit(benchmark::kNanosecond);
        }
    }
}

// Each path's instructions, counted by callgrind alone between zeroing and dumping, so the
// dump named after the path holds exactly its N calls.
void count_instructions(long calls) {
    for (const PathCase& path : path_cases()) {
        for (Variant variant : kVariants) {
            const PathCall call = enter(path, variant);
            auto memory = std::make_unique<CallerMemory>();
            std::optional<QuietStderr> quiet;
            if (variant == Variant::trace_on) {
                quiet.emplace();
            }
            call(*memory);
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            for (long i = 0; i < calls; ++i) {
                benchmark::DoNotOptimize(call(*memory));
            }
            CALLGRIND_STOP_INSTRUMENTATION;
            const std::string name = run_name(path, variant); // the request keeps only the pointer
            CALLGRIND_DUMP_STATS_AT(name.c_str());
        }
    }
}

} // namespace
} // namespace kalvesta::bench

int main(int argc, char** argv) {
    kalvesta::bench::open_session();
    if (!kalvesta::bench::library_matches_baselines()) {
        return 1;
    }
    constexpr const char kCallgrind[] = "--callgrind=";
    if (argc > 1 && std::strncmp(argv[1], kCallgrind, sizeof kCallgrind - 1) == 0) {
        const long calls = std::strtol(argv[1] + sizeof kCallgrind - 1, nullptr, 10);
        if (RUNNING_ON_VALGRIND == 0 || calls <= 0) {
            std::fprintf(stderr, "kalvesta bench: --callgrind=N runs under valgrind --tool=callgrind, N > 0\n");
            return 2;
        }
        kalvesta::bench::count_instructions(calls);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    kalvesta::bench::register_all();
    kalvesta::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
