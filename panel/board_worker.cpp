/*
 * One thread alternates between queued jobs and timed board reads. Jobs come first: run() empties
 * the queue, then sleeps until the nearest due time or a wake-up, then lets run_due() do what has
 * fallen due. The mutex covers only the queue and the stop flag and is released while a job or a
 * read runs, so the schedule and the board are used without it and must stay on this thread.
 */
#include "board_worker.h"

#include <algorithm>

#include "panel_limits.h"

namespace kalvesta::panel {
namespace {

constexpr auto meter_interval = std::chrono::milliseconds(500);
constexpr auto scope_interval = std::chrono::milliseconds(500);
// When a rolling read brings nothing yet, the next one waits this long.
constexpr auto rolling_retry = std::chrono::milliseconds(10);
// A read that falls this far behind the board's pace is not caught up with read by read:
// the next one starts afresh from now.
constexpr auto rolling_most_behind = std::chrono::milliseconds(250);

} // namespace

BoardWorker::BoardWorker(const kalvesta::cli::BoardSetting& setting, Publish publish,
                         const kalvesta::hosts::BoardDescription* description)
    : board_(setting, description), publish_(std::move(publish)) {
    // Started in the body, once every member is built, because run() uses them at once; publish_
    // may therefore be called before the constructor returns.
    thread_ = std::thread([this] { run(); });
}

BoardWorker::~BoardWorker() {
    // A job or read in progress finishes before the join returns; jobs still queued are dropped
    // unrun.
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BoardWorker::post(Job job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BoardWorker::stop() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so that the change cannot fall between the waiting thread's check
        // and its sleep, where the notification would be lost.
        stopping_ = true;
    }
    wake_.notify_one();
}

void BoardWorker::publish(const json& event) {
    // Bytes that are not valid UTF-8 are replaced; dump() would otherwise throw on the board
    // thread.
    publish_(event.value("type", "message"), event.dump(-1, ' ', false, json::error_handler_t::replace));
}

json BoardWorker::state() const {
    return {{"type", "state"},
            {"info", info_},
            {"calls", board_.last_calls()},
            {"rolling", rolling_due_.has_value()},
            {"rolling_stopped_by", rolling_stopped_by_},
            {"scope_continuous", scope_due_.has_value()},
            {"scope_channels", static_cast<int>(scope_channels_)}};
}

json BoardWorker::start_rolling(const CaptureWords& words) {
    json event = board_.start_rolling(words);
    // An absent or empty error list counts as started. A failed start also clears the due time of
    // an earlier acquisition.
    const bool started = event["errors"].empty();
    rolling_stopped_by_.clear();
    rolling_due_ = started ? std::optional(Clock::now()) : std::nullopt;
    event["rolling"] = started;
    publish(event);
    return event;
}

void BoardWorker::stop_rolling() {
    // The library has no stop of a two-channel rolling acquisition: the panel stops reading.
    rolling_due_.reset();
    rolling_stopped_by_ = "stopped from the page";
    publish({{"type", "rolling_stopped"}, {"reason", rolling_stopped_by_}});
}

json BoardWorker::capture_scope(Channels channels, const CaptureWords& words) {
    json event = board_.capture_scope(channels, words);
    publish(event);
    return event;
}

void BoardWorker::set_scope_continuous(bool on, Channels channels, const CaptureWords& words) {
    scope_channels_ = channels;
    scope_words_ = words;
    scope_due_ = on ? std::optional(Clock::now()) : std::nullopt;
    publish(state());
}

BoardWorker::Clock::time_point BoardWorker::next_due() const {
    Clock::time_point due = meters_due_;
    if (rolling_due_) {
        due = std::min(due, *rolling_due_);
    }
    if (scope_due_) {
        due = std::min(due, *scope_due_);
    }
    return due;
}

void BoardWorker::run_due(Clock::time_point now) {
    if (rolling_due_ && *rolling_due_ <= now) {
        RollingRead read = board_.read_rolling();
        publish(read.event);
        if (!read.succeeded) {
            rolling_due_.reset();
            rolling_stopped_by_ = "the rolling read failed";
            publish({{"type", "rolling_stopped"}, {"reason", rolling_stopped_by_}});
        } else if (read.span_us == 0) {
            rolling_due_ = now + rolling_retry;
        } else {
            // Read at the pace the board fills its chunks, without drifting, but never faster
            // than the panel reads at all.
            *rolling_due_ +=
                std::max<Clock::duration>(std::chrono::microseconds(read.span_us), limits::shortest_rolling_interval);
            // With a read due at 1000 ms that delivers 100 ms, the next is due at 1100 ms (if the
            // shortest interval allows it). At 1300 ms that still stands, since 1100 + 250 is not
            // past; at 1400 ms it is, and the due time becomes 1400.
            if (*rolling_due_ + rolling_most_behind < now) {
                *rolling_due_ = now;
            }
        }
    }
    if (meters_due_ <= now) {
        publish(board_.read_meters());
        // Counted from the start of this pass, so missed readings are not made up in a burst.
        meters_due_ = now + meter_interval;
    }
    if (scope_due_ && *scope_due_ <= now) {
        publish(board_.capture_scope(scope_channels_, scope_words_));
        scope_due_ = now + scope_interval;
    }
}

void BoardWorker::run() {
    info_ = board_.info_texts();
    publish(info_);
    publish(board_.start_meters());
    meters_due_ = Clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!jobs_.empty()) {
            // Moved out before unlocking, since post() may change the queue while the job runs.
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job(*this);
            lock.lock();
            continue;
        }
        const auto due = next_due();
        if (Clock::now() < due) {
            // A newly posted job or a stop ends the wait early; either way the loop looks at
            // everything again.
            wake_.wait_until(lock, due, [this] { return stopping_ || !jobs_.empty(); });
            continue;
        }
        lock.unlock();
        run_due(Clock::now());
        lock.lock();
    }
}

} // namespace kalvesta::panel
