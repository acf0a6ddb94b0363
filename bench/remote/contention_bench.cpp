// 64 clients on 4 boards: the owners' calls while 15 others wait on each board, and the
// refusals of a client that asks for a held board without waiting. Each client is a session of
// its own (the network driver's link, many in this process), each acquires its board with a
// long wait, makes its calls and lets the board go; the next in the queue has it at once. The
// served log then shows whether any two owners' calls interleaved on a board.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "board_server.h"
#include "link.h"
#include "remote_contention.h"

namespace kalvesta::remote::bench {
namespace {

constexpr int kBoards = 4;
constexpr int kClients = 64;
constexpr int kCallsPerOwner = 100;
constexpr int kRefusals = 200;

CallRequest send_on(uint32_t board) {
    CallRequest request;
    request.call = DriverCall::SendMeasBoardCmd;
    request.board = board;
    request.command = MeasBoardCmd{1, 37, kMarker, 0, 0, 0};
    request.status = MeasBoardStatus{};
    return request;
}

double percentile(std::vector<double> values, size_t per_hundred) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * per_hundred / 100)];
}

// Whether every board's calls come in one run per client (no owner's call between another's).
bool interleaved(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::string line;
    std::getline(in, line); // the header
    std::map<uint32_t, std::vector<std::string>> runs;
    while (std::getline(in, line)) {
        const auto call = nlohmann::json::parse(line);
        if (!call.contains("board")) {
            continue;
        }
        auto& board = runs[call["board"].get<uint32_t>()];
        const std::string client = call["client"];
        if (board.empty() || board.back() != client) {
            board.push_back(client);
        }
    }
    for (const auto& [board, clients] : runs) {
        if (std::set<std::string>(clients.begin(), clients.end()).size() != clients.size()) {
            return true;
        }
    }
    return false;
}

} // namespace

void contended_boards(benchmark::State& state, const drivers::DriverCalls& driver) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("kalvesta-contention-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::string token(64, 'c');
    Keys keys;
    for (int i = 0; i <= kClients; ++i) {
        keys.tokens["client-" + std::to_string(i)] = token;
    }
    ServedLog log;
    (void)log.open((scratch / "served.jsonl").string(), {});
    boost::asio::io_context io(1);
    ServerOptions options;
    options.port = 0;
    options.boards = {0, 1, 2, 3};
    BoardServer server(io, options, driver, keys, log);
    if (const std::string error = server.start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::thread network([&] { io.run(); });
    const auto settings_of = [&](int client, uint32_t wait_ms) {
        ClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = std::to_string(server.port());
        settings.client = "client-" + std::to_string(client);
        settings.token = token;
        settings.board = static_cast<uint32_t>(client % kBoards);
        settings.wait_ms = wait_ms;
        settings.timeout_ms = 60000;
        return settings;
    };

    std::mutex lock;
    std::vector<double> owner_calls;
    std::vector<double> refusals;
    bool failed = false;
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                Link link(settings_of(c, 600000));
                std::vector<double> took;
                std::string why;
                const CallRequest request = send_on(static_cast<uint32_t>(c % kBoards));
                if (!link.call(request, why)) { // the first call waits for the board
                    const std::lock_guard locked(lock);
                    failed = true;
                    return;
                }
                for (int i = 0; i < kCallsPerOwner; ++i) {
                    const auto begun = std::chrono::steady_clock::now();
                    const bool done = link.call(request, why).has_value();
                    took.push_back(
                        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count());
                    if (!done) {
                        const std::lock_guard locked(lock);
                        failed = true;
                        return;
                    }
                }
                link.release();
                const std::lock_guard locked(lock);
                owner_calls.insert(owner_calls.end(), took.begin(), took.end());
            });
        }
        // A client that will not wait, asking for board 0 again and again while it is held:
        // each ask after the first goes over its open connection.
        std::thread prober([&] {
            std::vector<double> took;
            Link link(settings_of(kClients, 0));
            for (int i = 0; i <= kRefusals; ++i) {
                std::string why;
                const auto begun = std::chrono::steady_clock::now();
                const bool answered = link.call(send_on(0), why).has_value();
                const double us =
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count();
                if (answered) {
                    link.release(); // it found the board free between two owners
                } else if (i > 0 && why.find("is held by") != std::string::npos) {
                    took.push_back(us);
                }
            }
            const std::lock_guard locked(lock);
            refusals = std::move(took);
        });
        for (auto& t : clients) {
            t.join();
        }
        prober.join();
    }
    io.stop();
    network.join();
    if (failed) {
        state.SkipWithError("a client's call failed");
    } else if (interleaved(scratch / "served.jsonl")) {
        state.SkipWithError("two owners' calls interleaved on a board");
    }
    state.counters["owner_p50_us"] = percentile(owner_calls, 50);
    state.counters["owner_p99_us"] = percentile(owner_calls, 99);
    state.counters["refusals"] = static_cast<double>(refusals.size());
    state.counters["refusal_p99_us"] = percentile(refusals, 99);
    std::filesystem::remove_all(scratch);
}

} // namespace kalvesta::remote::bench
