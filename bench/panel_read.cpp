// The panel's own work per rolling read against the library call it wraps: the call through
// the command-line host's table, the decoding of the record, the event's JSON and its
// server-sent-events text, next to the bare _ROLLING_RESULTATS_V1V2 over the same driver.
// The driver answers at once, so the library's part is its own cost, not a board's.
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_board.h"
#include "driver/bench_driver.h"
#include "event_stream.h"
#include "kalvesta.h"
#include "session.h"

namespace {

// A two-channel rolling reply on an ISA card: read 7, 100 us a sample, 500 samples of
// millivolts on each channel.
std::vector<std::uint8_t> rolling_reply() {
    const std::int32_t header[9] = {7, 100, 500, 3500, 3, 500, 1, 0, 0};
    std::vector<std::uint8_t> reply(sizeof header + 2000);
    std::memcpy(reply.data(), header, sizeof header);
    for (std::size_t i = sizeof header; i < reply.size(); ++i) {
        reply[i] = static_cast<std::uint8_t>(i * 7);
    }
    return reply;
}

const std::vector<std::uint8_t>& answer_rolling() {
    static const std::vector<std::uint8_t> reply = rolling_reply();
    const kalvesta::MeasBoardStatus status{0, 0, static_cast<std::uint32_t>(reply.size())};
    bench_driver_answer(&status, reply.data(), static_cast<std::uint32_t>(reply.size()));
    return reply;
}

void library_call(benchmark::State& state) {
    answer_rolling();
    auto record = std::make_unique<KalvestaRollRecordV1V2>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(_ROLLING_RESULTATS_V1V2(0, record.get()));
        benchmark::ClobberMemory();
    }
}

void panel_read(benchmark::State& state) {
    answer_rolling();
    kalvesta::panel::BenchBoard board(kalvesta::cli::BoardSetting{});
    std::size_t bytes = 0;
    for (auto _ : state) {
        const kalvesta::panel::RollingRead read = board.read_rolling();
        const auto message = kalvesta::panel::EventHub::message(
            "rolling", read.event.dump(-1, ' ', false, kalvesta::panel::json::error_handler_t::replace));
        bytes = message->size();
        benchmark::DoNotOptimize(message);
    }
    state.counters["event_bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(library_call)->Name("rolling read: _ROLLING_RESULTATS_V1V2 alone")->Unit(benchmark::kMicrosecond);
BENCHMARK(panel_read)->Name("rolling read: the panel's, call to event text")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    kalvesta::bench::open_session();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
