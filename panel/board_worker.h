// The one thread that calls the library. Requests hand it jobs; between them it reads the
// multimeter about twice a second, keeps a rolling acquisition read at the pace the board
// delivers it, and takes scope captures one after another while that is asked for. Every
// result goes out as an event to the pages that listen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bench_board.h"

namespace kalvesta::panel {

class BoardWorker {
  public:
    // Called on the board thread with an event's name and its JSON text.
    using Publish = std::function<void(const std::string& name, const std::string& data)>;
    // A job runs on the board thread, with the worker's own operations at hand.
    using Job = std::function<void(BoardWorker&)>;

    BoardWorker(const kalvesta::cli::BoardSetting& setting, Publish publish,
                const kalvesta::hosts::BoardDescription* description = nullptr);
    ~BoardWorker();
    BoardWorker(const BoardWorker&) = delete;
    BoardWorker& operator=(const BoardWorker&) = delete;

    // Any thread.
    void post(Job job);
    void stop();

    // On the board thread, from a job.
    BenchBoard& board() { return board_; }
    void publish(const json& event);
    [[nodiscard]] json state() const;
    json start_rolling(const CaptureWords& words);
    void stop_rolling();
    json capture_scope(Channels channels, const CaptureWords& words);
    void set_scope_continuous(bool on, Channels channels, const CaptureWords& words);

  private:
    using Clock = std::chrono::steady_clock;

    void run();
    void run_due(Clock::time_point now);
    [[nodiscard]] Clock::time_point next_due() const;

    BenchBoard board_;
    Publish publish_;
    json info_;

    // The board thread's own schedule.
    Clock::time_point meters_due_{};
    std::optional<Clock::time_point> rolling_due_;
    std::optional<Clock::time_point> scope_due_;
    Channels scope_channels_ = Channels::both;
    CaptureWords scope_words_{};
    CaptureWords rolling_words_{};
    std::string rolling_stopped_by_; // why the last acquisition stopped, when the panel stopped it

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kalvesta::panel
