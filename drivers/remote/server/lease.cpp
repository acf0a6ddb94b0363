/*
 * Decides who holds a board and who is next. acquire() grants a free board at once and otherwise
 * refuses the asker or queues it with a deadline; renew() and set_busy() move renewed_, from which
 * the owner's term runs. Nothing here keeps a timer: the time is passed in, next_due() tells when
 * something next lapses, and expired(), overdue() and hand_over() act on it.
 */
#include "lease.h"

#include <algorithm>
#include <ctime>

#include <nlohmann/json.hpp>

namespace kalvesta::remote {

Lease::Asked Lease::acquire(const LeaseHolder& asker, Clock::time_point now, Clock::duration wait) {
    if (!owner_ || owner_->session == asker.session) {
        // An owner asking again only renews: its entry, with its since, stays as it was.
        if (!owner_) {
            owner_ = asker;
        }
        leave_queue(asker.session);
        renewed_ = now;
        return Asked::Granted;
    }
    return enqueue(asker, now, wait);
}

Lease::Asked Lease::enqueue(const LeaseHolder& asker, Clock::time_point now, Clock::duration wait) {
    // A session already queued that asks again with no wait is refused, but keeps its place and
    // old deadline.
    if (wait <= Clock::duration::zero()) {
        return Asked::Refused;
    }
    const auto queued =
        std::find_if(queue_.begin(), queue_.end(), [&](const Waiter& w) { return w.holder.session == asker.session; });
    if (queued != queue_.end()) {
        queued->deadline = now + wait;
    } else {
        queue_.push_back({asker, now + wait});
    }
    return Asked::Queued;
}

void Lease::renew(uint64_t session, Clock::time_point now) {
    if (owned_by(session)) {
        renewed_ = now;
    }
}

void Lease::set_busy(bool busy, Clock::time_point now) {
    busy_ = busy;
    // Reset when a call ends as well as when it starts: with a term of 10 s, a call of 30 s still
    // leaves the owner 10 s after it.
    renewed_ = now;
}

bool Lease::expired(Clock::time_point now) const { return owner_ && !busy_ && now - renewed_ >= term_; }

std::optional<LeaseHolder> Lease::hand_over(Clock::time_point now) {
    owner_.reset();
    busy_ = false;
    while (!queue_.empty()) {
        Waiter next = queue_.front();
        queue_.pop_front();
        // Lapsed waiters are dropped here without being reported, so overdue() has to run first if
        // they are to be listed. With deadlines 5 and 20 at time 8, the first is dropped and the
        // second gets the board.
        if (next.deadline > now) {
            owner_ = next.holder;
            // Counts from the grant, not from when the waiter asked.
            owner_->since = std::chrono::system_clock::now();
            renewed_ = now;
            return owner_;
        }
    }
    return std::nullopt;
}

void Lease::leave_queue(uint64_t session) {
    std::erase_if(queue_, [&](const Waiter& w) { return w.holder.session == session; });
}

std::vector<LeaseHolder> Lease::overdue(Clock::time_point now) {
    std::vector<LeaseHolder> out;
    std::erase_if(queue_, [&](const Waiter& w) {
        if (w.deadline <= now) {
            out.push_back(w.holder);
            return true;
        }
        return false;
    });
    return out;
}

std::vector<LeaseHolder> Lease::waiters() const {
    std::vector<LeaseHolder> out;
    for (const Waiter& w : queue_) {
        out.push_back(w.holder);
    }
    return out;
}

std::optional<Clock::time_point> Lease::next_due() const {
    std::optional<Clock::time_point> due;
    // A busy owner cannot expire, so it adds no time; if the queue is empty too, the result is
    // empty.
    if (owner_ && !busy_) {
        due = renewed_ + term_;
    }
    for (const Waiter& w : queue_) {
        if (!due || w.deadline < *due) {
            due = w.deadline;
        }
    }
    return due;
}

std::string utc_text(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
#if defined(_WIN32)
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string held_text(uint32_t board, const LeaseHolder& owner) {
    return "board " + std::to_string(board) + " is held by " + owner.client + " since " + utc_text(owner.since);
}

std::string lease_json(uint32_t board, const Lease& lease, bool resetting) {
    const auto holder = [](const LeaseHolder& h) {
        return nlohmann::ordered_json{{"client", h.client}, {"since", utc_text(h.since)}};
    };
    nlohmann::ordered_json out{{"board", board}, {"owner", nullptr}, {"resetting", resetting},
                               {"waiters", nlohmann::ordered_json::array()}};
    if (lease.owner()) {
        out["owner"] = holder(*lease.owner());
    }
    for (const LeaseHolder& waiter : lease.waiters()) {
        out["waiters"].push_back(holder(waiter));
    }
    return out.dump();
}

} // namespace kalvesta::remote
