// What the programs that time driver calls (the recorder's, the network driver's) share: the
// benchmark driver's answer call, one exchange set up for the timed calls, and Google
// Benchmark run on the arguments after the program's own.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "driver/bench_driver.h"
#include "tarvion/blocks.h"

namespace kalvesta::bench {

using AnswerCall = decltype(&bench_driver_answer);

// bench_driver_answer of the benchmark's driver at `path`, which must be loaded already (by
// load_driver_or_exit); null when that library is not loaded or is not the benchmark's driver.
inline AnswerCall answer_of_loaded_driver(const std::filesystem::path& path) {
    void* driver = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    return driver == nullptr ? nullptr : reinterpret_cast<AnswerCall>(dlsym(driver, "bench_driver_answer"));
}

// One exchange: the driver told to answer every send with a reply of `size` bytes, and the
// command and the fetch's buffer the timed calls pass.
struct Exchange {
    Exchange(AnswerCall answer, uint32_t reply_size) : size(reply_size), buffer(size) {
        // The driver keeps a pointer to the reply: it lives as long as the program, so that
        // a call after this exchange (the contention run's sends) reads nothing freed.
        static std::vector<uint8_t> reply;
        reply.assign(size, 0x5A);
        const MeasBoardStatus prepared{0, 0, size};
        answer(&prepared, reply.data(), size);
    }

    uint32_t size;
    std::vector<uint8_t> buffer; // what the fetch fills
    MeasBoardCmd command{1, 37, kMarker, 0, 5000, 0};
};

// Runs the benchmarks with the arguments after argv[1] .. argv[own] (the program's own) as
// Google Benchmark's flags.
inline void run_benchmarks_after(int argc, char** argv, int own) {
    argv[own] = argv[0];
    int rest = argc - own;
    benchmark::Initialize(&rest, argv + own);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

} // namespace kalvesta::bench
