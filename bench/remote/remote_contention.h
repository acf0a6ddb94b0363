// 64 clients on 4 boards, in contention_bench.cpp; remote_bench.cpp registers it.
#pragma once

#include <benchmark/benchmark.h>

#include "driver_calls.h"

namespace kalvesta::remote::bench {

// Reports the owners' p50 and p99 per call, and the p99 of a refusal at wait 0; fails the run
// when any two owners' calls interleaved on a board.
void contended_boards(benchmark::State& state, const drivers::DriverCalls& driver);

} // namespace kalvesta::remote::bench
