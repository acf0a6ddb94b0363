// One board's lease: one owner at a time, the others waiting in the order they asked, each
// until its own deadline. The owner keeps the board while it is heard from (any call or ping
// renews the term) or while one of its calls runs; past the term it has lost the board. The
// network thread's alone; time is given, never read, so that tests set it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kalvesta::remote {

using Clock = std::chrono::steady_clock;

struct LeaseHolder {
    uint64_t session = 0;
    std::string client;
    std::chrono::system_clock::time_point since; // for people: when the board was taken
};

class Lease {
  public:
    enum class Asked { Granted, Queued, Refused };

    explicit Lease(Clock::duration term) : term_(term) {}

    // Grants a free board at once (or to its owner again); else queues the session until now
    // + wait, or refuses at once when wait is 0. A session already queued keeps its place.
    Asked acquire(const LeaseHolder& asker, Clock::time_point now, Clock::duration wait);
    // Queues the session (or refuses at once when wait is 0) even when the board is free.
    Asked enqueue(const LeaseHolder& asker, Clock::time_point now, Clock::duration wait);
    // The owner's traffic: the term starts again.
    void renew(uint64_t session, Clock::time_point now);
    // While busy, the owner's call runs and the lease cannot run out; the term starts again
    // when it ends.
    void set_busy(bool busy, Clock::time_point now);

    [[nodiscard]] const std::optional<LeaseHolder>& owner() const { return owner_; }
    [[nodiscard]] bool owned_by(uint64_t session) const { return owner_ && owner_->session == session; }
    [[nodiscard]] bool expired(Clock::time_point now) const;
    // The first waiter whose deadline is still ahead becomes the owner (the board was let go,
    // or its lease ran out); nothing when none waits.
    std::optional<LeaseHolder> hand_over(Clock::time_point now);
    void leave_queue(uint64_t session);
    // Takes the waiters whose deadline has passed out of the queue.
    std::vector<LeaseHolder> overdue(Clock::time_point now);
    // When something is next due: the owner's term or a waiter's deadline.
    [[nodiscard]] std::optional<Clock::time_point> next_due() const;
    [[nodiscard]] size_t waiting() const { return queue_.size(); }
    // The waiters in the order they will be served.
    [[nodiscard]] std::vector<LeaseHolder> waiters() const;

  private:
    struct Waiter {
        LeaseHolder holder;
        Clock::time_point deadline;
    };
    Clock::duration term_;
    std::optional<LeaseHolder> owner_;
    Clock::time_point renewed_{};
    bool busy_ = false;
    std::deque<Waiter> queue_;
};

// ISO 8601, UTC, to the second: "2026-12-25T12:00:00Z"
[[nodiscard]] std::string utc_text(std::chrono::system_clock::time_point when);
// "board 0 is held by alice since 2026-12-25T12:00:00Z"
[[nodiscard]] std::string held_text(uint32_t board, const LeaseHolder& owner);
// What a watcher is told of a board's lease, as one JSON object:
//   {"board":0,"owner":{"client":"alice","since":"2026-12-25T12:00:00Z"},"resetting":false,
//    "waiters":[{"client":"bob","since":"..."}]}
// "owner" is null while the board is free; "since" of a waiter is when it asked.
[[nodiscard]] std::string lease_json(uint32_t board, const Lease& lease, bool resetting);

} // namespace kalvesta::remote
