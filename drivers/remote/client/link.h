// The network driver's one connection to its server: the WebSocket, the proven key, the
// session with its resume token, and the board it holds. Every operation has a deadline; a
// connection that breaks is made again (backing off, at most kLongestBackoff between tries)
// and resumes its session, so that the server answers a retried call from the reply it kept.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver_messages.h"
#include "proof.h"
#include "settings.h"

namespace kalvesta::remote {

using Clock = std::chrono::steady_clock;

inline constexpr auto kFirstBackoff = std::chrono::milliseconds(50);
inline constexpr auto kLongestBackoff = std::chrono::seconds(2);
// How long beyond its own timeout a call waits for its reply on one connection before the
// connection is taken for dead: a loopback or LAN round trip is well under a millisecond.
inline constexpr auto kLinkAllowance = std::chrono::seconds(1);
// A watcher pings this often, so that a link gone dead is noticed within this and
// kLinkAllowance even while the board is idle.
inline constexpr auto kWatchPing = std::chrono::seconds(1);

// What a watcher is told, with its text: the lease and served calls as the server sends them
// (JSON), why the link is down, or why the server refused to be watched.
enum class WatchNews { lease, call, missed, unlinked, refused };
using WatchHandler = std::function<void(WatchNews news, const std::string& text)>;

class Link {
  public:
    explicit Link(ClientSettings settings);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // One driver call; nothing, and why, when it was not answered (the server was not
    // reached in time, refused the call, or lost the board).
    [[nodiscard]] std::optional<CallReply> call(const CallRequest& request, std::string& why);
    // Lets the board go (the host has cleaned up).
    void release();
    // Watches the settings' board, holding none, until stop is set: the lease on every
    // connection (a snapshot) and on every change, every served call, and between connections
    // why the link is down; it connects again as a host's calls do. Returns when stopped, or
    // after telling why the server refused (a wrong key stays wrong).
    void watch(const WatchHandler& tell, const std::atomic<bool>& stop);

    struct Connection;

  private:
    [[nodiscard]] Clock::time_point deadline_for(const CallRequest& request) const;
    [[nodiscard]] static Clock::duration attempt_time(const CallRequest& request);
    [[nodiscard]] bool ready(Clock::time_point deadline, std::string& why);
    [[nodiscard]] bool connect(Clock::time_point deadline, std::string& why);
    [[nodiscard]] bool acquire(std::string& why);
    // Sends the frame and reads until the reply to it; nothing when the connection broke or
    // the deadline passed (then the connection is dropped).
    [[nodiscard]] std::optional<std::vector<uint8_t>> exchange(const std::vector<uint8_t>& frame, uint64_t request,
                                                               Clock::time_point deadline, std::string& why);
    [[nodiscard]] std::vector<uint8_t> frame(FrameCall call, uint64_t request, std::span<const uint8_t> body) const;
    void drop();
    void keep_alive();
    // Reads a watched board's news on the connection until stop (true) or until it breaks.
    [[nodiscard]] bool follow(const WatchHandler& tell, const std::atomic<bool>& stop, std::string& why);
    [[nodiscard]] bool start_watching(const WatchHandler& tell, std::string& why);

    ClientSettings settings_;
    std::mutex mutex_; // one exchange at a time: the host's calls and the pings
    std::unique_ptr<Connection> connection_;
    uint64_t session_ = 0;
    std::array<uint8_t, kResumeTokenSize> resume_{};
    // Written by a connection, read by the pinger between its exchanges.
    std::atomic<uint32_t> lease_ms_{0};
    [[nodiscard]] std::chrono::milliseconds lease() const { return std::chrono::milliseconds(lease_ms_.load()); }
    bool holds_board_ = false;
    bool watching_ = false; // holds no board and needs no pinger
    bool refused_ = false; // the server refused the hello, or its certificate: no retry
    bool lost_ = false;    // the board went while the link was down; the next call says so
    uint64_t next_request_ = 0;
    Clock::duration backoff_ = kFirstBackoff;
    Clock::time_point next_try_{};
    std::string last_failure_; // why the last try to connect failed

    std::mutex pinger_mutex_;
    std::condition_variable pinger_wake_;
    bool stopping_ = false;
    std::thread pinger_;
};

} // namespace kalvesta::remote
