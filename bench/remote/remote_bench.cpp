// What a forwarded driver call costs: the network driver (libtarvion.so of drivers/remote)
// in front of a board server in this process, on loopback, serving the benchmark's own driver
// (which answers at once); against the same call made straight to that driver. Each call is
// timed on its own, and the run reports its median and 99th percentile, the figures the
// goals name (p50 at most 150 us, p99 at most 400 us; TLS at most 30 us more). The TLS run
// loads a copy of the network driver, whose settings pin the certificate of a second server.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "board_server.h"
#include "driver/driver_bench.h"
#include "driver/load_driver.h"
#include "driver_library.h"
#include "remote_contention.h"
#include "tls.h"

namespace {

using kalvesta::MeasBoardStatus;
using kalvesta::drivers::DriverCalls;

struct Setup {
    DriverCalls direct;
    DriverCalls forwarded;
    DriverCalls forwarded_tls;
    kalvesta::bench::AnswerCall answer = nullptr;
};

Setup* g_setup = nullptr;

void calls(benchmark::State& state, const DriverCalls& driver) {
    kalvesta::bench::Exchange exchange(g_setup->answer, static_cast<uint32_t>(state.range(0)));
    std::vector<double> took;
    took.reserve(1 << 16);
    bool fetch = false;
    for (auto _ : state) {
        // Sends and fetches in turn: each iteration is one driver call.
        const auto begun = std::chrono::steady_clock::now();
        MeasBoardStatus status{};
        const bool done =
            fetch ? driver.fetch(0, exchange.size, exchange.buffer.data()) == 1
                  : driver.send(0, &exchange.command, &status, nullptr) == 1;
        took.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count());
        benchmark::DoNotOptimize(exchange.buffer.data());
        fetch = !fetch;
        if (!done) {
            state.SkipWithError("a call failed");
            break;
        }
    }
    if (took.empty()) {
        return;
    }
    std::sort(took.begin(), took.end());
    state.counters["p50_us"] = took[took.size() / 2];
    state.counters["p99_us"] = took[std::min(took.size() - 1, took.size() * 99 / 100)];
}

void BM_DirectCall(benchmark::State& state) { calls(state, g_setup->direct); }
void BM_ForwardedCall(benchmark::State& state) { calls(state, g_setup->forwarded); }
void BM_ForwardedCallTls(benchmark::State& state) { calls(state, g_setup->forwarded_tls); }

// A word read's reply (36 bytes) and a block read's (4 KB).
BENCHMARK(BM_DirectCall)->Arg(36)->Arg(4096);
BENCHMARK(BM_ForwardedCall)->Arg(36)->Arg(4096);
BENCHMARK(BM_ForwardedCallTls)->Arg(36)->Arg(4096);

void BM_ContendedBoards(benchmark::State& state) { kalvesta::remote::bench::contended_boards(state, g_setup->direct); }
// One run of the whole scene: 64 owners in turn, 100 calls each, 16 to a board.
BENCHMARK(BM_ContendedBoards)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

// remote_bench BENCH_DRIVER NETWORK_DRIVER [Google Benchmark flags]
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BENCH_DRIVER NETWORK_DRIVER [benchmark flags]\n", argv[0]);
        return 2;
    }
    Setup setup;
    setup.direct = kalvesta::bench::load_driver_or_exit(argv[1]);
    setup.answer = kalvesta::bench::answer_of_loaded_driver(argv[1]);

    const std::string token(64, 'b');
    kalvesta::remote::Keys keys;
    keys.tokens["bench"] = token;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("kalvesta-remote-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    const std::string certificate = (scratch / "cert.pem").string();
    const std::string key = (scratch / "key.pem").string();
    const std::string make_certificate =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=bench -days 1 "
        "-keyout " +
        key + " -out " + certificate + " 2>/dev/null";
    if (std::system(make_certificate.c_str()) != 0) {
        std::fprintf(stderr, "openssl made no certificate\n");
        return 1;
    }

    boost::asio::io_context io(1);
    kalvesta::remote::ServedLog log; // not opened: the bench measures the forwarding alone
    kalvesta::remote::ServerOptions options;
    options.port = 0;
    kalvesta::remote::BoardServer server(io, options, setup.direct, keys, log);
    options.tls_certificate = certificate;
    options.tls_key = key;
    kalvesta::remote::BoardServer tls_server(io, options, setup.direct, keys, log);
    for (auto* s : {&server, &tls_server}) {
        if (const std::string error = s->start(); !error.empty()) {
            std::fprintf(stderr, "the server: %s\n", error.c_str());
            return 1;
        }
    }
    std::thread network([&] { io.run(); });

    // Each copy of the network driver reads its settings at its first call.
    const auto forwarded = [&](const std::filesystem::path& library, uint16_t port, const std::string& pinned) {
        const std::filesystem::path settings = scratch / ("settings-" + std::to_string(port) + ".json");
        std::ofstream(settings) << R"({"server": "127.0.0.1:)" << port << R"(", "client": "bench", "token": ")" << token
                                << R"(", "fingerprint": ")" << pinned << "\"}\n";
        setenv("KALVESTA_REMOTE_SETTINGS", settings.c_str(), 1);
        DriverCalls calls = kalvesta::bench::load_driver_or_exit(library);
        if (calls.load() != 1) {
            std::fprintf(stderr, "%s: the network driver is not usable\n", library.c_str());
            std::exit(1);
        }
        return calls;
    };
    setup.forwarded = forwarded(argv[2], server.port(), "");
    std::filesystem::copy_file(argv[2], scratch / "libtarvion.so");
    setup.forwarded_tls =
        forwarded(scratch / "libtarvion.so", tls_server.port(), kalvesta::remote::certificate_fingerprint(certificate));
    if (setup.answer == nullptr) {
        std::fprintf(stderr, "the benchmark's driver is not usable\n");
        return 1;
    }
    g_setup = &setup;
    kalvesta::bench::run_benchmarks_after(argc, argv, 2);
    std::filesystem::remove_all(scratch);
    io.stop();
    network.join();
    // The network driver stays loaded, its pings stopped with the process.
    std::_Exit(0);
}
