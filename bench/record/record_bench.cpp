// What recording adds to an exchange: a send and its fetch through the recording driver,
// against the same two calls made straight to the driver behind it (the benchmark's own,
// which answers at once). The recording goes to a file in a scratch directory, cut back to
// nothing before each run so that it stays small.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver_bench.h"
#include "driver/load_driver.h"
#include "driver_library.h"

namespace {

using kalvesta::MeasBoardStatus;
using kalvesta::drivers::DriverCalls;

struct Setup {
    DriverCalls direct;
    DriverCalls recorded;
    std::filesystem::path recording;
    kalvesta::bench::AnswerCall answer = nullptr;
};

Setup* g_setup = nullptr;

void exchange(benchmark::State& state, const DriverCalls& calls) {
    kalvesta::bench::Exchange exchange(g_setup->answer, static_cast<uint32_t>(state.range(0)));
    if (std::filesystem::exists(g_setup->recording)) {
        std::filesystem::resize_file(g_setup->recording, 0);
    }
    for (auto _ : state) {
        MeasBoardStatus status{};
        const bool done = calls.send(0, &exchange.command, &status, nullptr) == 1 &&
                          calls.fetch(0, status.Received_Data_Size, exchange.buffer.data()) == 1;
        benchmark::DoNotOptimize(exchange.buffer.data());
        if (!done) {
            state.SkipWithError("an exchange failed");
            break;
        }
    }
}

void BM_Direct(benchmark::State& state) { exchange(state, g_setup->direct); }
void BM_Recorded(benchmark::State& state) { exchange(state, g_setup->recorded); }

// The system's part alone: the two lines of an exchange of this size, appended to a file
// with one write each, as the recorder does.
void BM_WritesOnly(benchmark::State& state) {
    const std::filesystem::path path = g_setup->recording.parent_path() / "writes.jsonl";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    const std::string send_line(300, 'x');
    const std::string fetch_line(130 + 2 * static_cast<size_t>(state.range(0)), 'y');
    for (auto _ : state) {
        if (write(fd, send_line.data(), send_line.size()) < 0 || write(fd, fetch_line.data(), fetch_line.size()) < 0) {
            state.SkipWithError("a write failed");
            break;
        }
    }
    close(fd);
}

// A word read (36-byte reply) and a 4 KB block read.
BENCHMARK(BM_Direct)->Arg(36)->Arg(4096);
BENCHMARK(BM_Recorded)->Arg(36)->Arg(4096);
BENCHMARK(BM_WritesOnly)->Arg(36)->Arg(4096);

} // namespace

// record_bench BENCH_DRIVER RECORDER [Google Benchmark flags]
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BENCH_DRIVER RECORDER [benchmark flags]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("kalvesta-record-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    Setup setup;
    setup.recording = scratch / "bench.jsonl";
    setenv("KALVESTA_RECORD_DRIVER", argv[1], 1);
    setenv("KALVESTA_RECORD_FILE", setup.recording.c_str(), 1);
    setup.direct = kalvesta::bench::load_driver_or_exit(argv[1]);
    setup.recorded = kalvesta::bench::load_driver_or_exit(argv[2]);
    setup.answer = kalvesta::bench::answer_of_loaded_driver(argv[1]);
    if (setup.answer == nullptr || setup.recorded.load() != 1) {
        std::fprintf(stderr, "the benchmark's driver or the recorder is not usable\n");
        return 1;
    }
    g_setup = &setup;
    kalvesta::bench::run_benchmarks_after(argc, argv, 2);
    std::filesystem::remove_all(scratch);
    return 0;
}
