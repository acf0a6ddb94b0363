// The lease, on a clock the test moves: one owner, waiters in order until their deadlines,
// a term that traffic renews and a running call holds open.
#include <gtest/gtest.h>

#include "lease.h"

namespace kalvesta::remote {
namespace {

using std::chrono::milliseconds;

// Drives a Lease through granting, queueing, expiry and handing over without ever sleeping. Every
// moment is t0 plus an offset, passed in by the test, so deadlines can be checked to the
// millisecond. acquire grants, queues or refuses; hand_over then ends the current ownership and
// passes the board to the first waiter still within its deadline. The term of 1000 ms set here is
// what the offsets in the tests are worked out from.
class LeaseTest : public ::testing::Test {
  protected:
    // The time stamp is fixed at the epoch so that texts and JSON built from a holder can be
    // compared exactly.
    LeaseHolder holder(uint64_t session, const char* client) const {
        return {session, client, std::chrono::system_clock::time_point{}};
    }
    Lease lease{milliseconds(1000)};
    Clock::time_point t0 = Clock::now();
};

TEST_F(LeaseTest, AFreeBoardIsGrantedAndAHeldOneRefusedAtOnceWithoutAWait) {
    EXPECT_EQ(lease.acquire(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Granted);
    EXPECT_EQ(lease.acquire(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Granted) << "its owner again";
    // A wait of 0 asks for an answer now: the asker is refused and leaves nothing in the queue.
    EXPECT_EQ(lease.acquire(holder(2, "bob"), t0, milliseconds(0)), Lease::Asked::Refused);
    EXPECT_EQ(lease.waiting(), 0u);
    EXPECT_EQ(held_text(3, *lease.owner()), "board 3 is held by alice since 1970-01-01T00:00:00Z");
}

TEST_F(LeaseTest, WaitersAreServedInTheOrderTheyAskedSkippingThoseWhoseDeadlinePassed) {
    ASSERT_EQ(lease.acquire(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Granted);
    EXPECT_EQ(lease.acquire(holder(2, "bob"), t0, milliseconds(100)), Lease::Asked::Queued);
    EXPECT_EQ(lease.acquire(holder(3, "carol"), t0, milliseconds(5000)), Lease::Asked::Queued);
    EXPECT_EQ(lease.acquire(holder(4, "dan"), t0, milliseconds(5000)), Lease::Asked::Queued);
    // The nearest of the deadlines and the term's end counts: bob's 100 ms against alice's 1000
    // ms.
    EXPECT_EQ(lease.next_due(), t0 + milliseconds(100)) << "bob's deadline comes before alice's term";

    // A deadline is already over at its own instant: bob, who may wait 100 ms, is overdue at
    // exactly t0 + 100.
    const auto overdue = lease.overdue(t0 + milliseconds(100));
    ASSERT_EQ(overdue.size(), 1u);
    EXPECT_EQ(overdue[0].client, "bob");
    const auto next = lease.hand_over(t0 + milliseconds(200));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->client, "carol");
    EXPECT_TRUE(lease.owned_by(3));
    EXPECT_EQ(lease.hand_over(t0 + milliseconds(300))->client, "dan");
    // With nobody left waiting, handing over still takes the board from dan, so it ends up free.
    EXPECT_FALSE(lease.hand_over(t0 + milliseconds(400)));
    EXPECT_FALSE(lease.owner());
}

TEST_F(LeaseTest, AWaiterThatLeftIsNotHandedTheBoard) {
    ASSERT_EQ(lease.acquire(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Granted);
    ASSERT_EQ(lease.acquire(holder(2, "bob"), t0, milliseconds(5000)), Lease::Asked::Queued);
    lease.leave_queue(2);
    // Bob's deadline is far off at 5000 ms, so only his leaving explains that nobody is served.
    EXPECT_FALSE(lease.hand_over(t0));
}

TEST_F(LeaseTest, TheTermRunsFromTheLastTrafficAndNotWhileACallRuns) {
    ASSERT_EQ(lease.acquire(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Granted);
    EXPECT_FALSE(lease.expired(t0 + milliseconds(999)));
    // Moves the end of the term from 1000 to 900 + 1000 = 1900 ms. Had session 2's renewal
    // counted, the end would be 2500 and the check at 1900 would fail.
    lease.renew(1, t0 + milliseconds(900));
    lease.renew(2, t0 + milliseconds(1500)); // not the owner's: no renewal
    EXPECT_FALSE(lease.expired(t0 + milliseconds(1899)));
    EXPECT_TRUE(lease.expired(t0 + milliseconds(1900)));

    lease.set_busy(true, t0 + milliseconds(1000));
    EXPECT_FALSE(lease.expired(t0 + milliseconds(60000))) << "a long call holds the board";
    // While a call runs the term has no end to wait for, and no waiter is queued whose deadline
    // could be due.
    EXPECT_FALSE(lease.next_due());
    // The term starts afresh when the call ends, so it runs out at 60000 + 1000 = 61000 ms.
    lease.set_busy(false, t0 + milliseconds(60000));
    EXPECT_FALSE(lease.expired(t0 + milliseconds(60999)));
    EXPECT_TRUE(lease.expired(t0 + milliseconds(61000)));
}

TEST_F(LeaseTest, AQueuedSessionAskingAgainKeepsItsPlaceWithTheNewDeadline) {
    ASSERT_EQ(lease.acquire(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Granted);
    ASSERT_EQ(lease.acquire(holder(2, "bob"), t0, milliseconds(100)), Lease::Asked::Queued);
    ASSERT_EQ(lease.acquire(holder(3, "carol"), t0, milliseconds(100)), Lease::Asked::Queued);
    ASSERT_EQ(lease.acquire(holder(2, "bob"), t0, milliseconds(900)), Lease::Asked::Queued);
    // Asking again replaces bob's entry: a second one would make three waiters.
    EXPECT_EQ(lease.waiting(), 2u);
    // At 500 ms bob's first deadline of 100 has passed, so he is served only because the new one
    // of 900 took its place.
    EXPECT_EQ(lease.hand_over(t0 + milliseconds(500))->client, "bob");
}

TEST_F(LeaseTest, WhileTheBoardIsResetEveryAskerQueuesItsLastOwnerToo) {
    ASSERT_EQ(lease.acquire(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Granted);
    // acquire would grant alice the board again as its owner. enqueue does not look at ownership,
    // so with a wait of 0 she is refused.
    EXPECT_EQ(lease.enqueue(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Refused);
    EXPECT_EQ(lease.enqueue(holder(2, "bob"), t0, milliseconds(500)), Lease::Asked::Queued);
    EXPECT_EQ(lease.hand_over(t0 + milliseconds(10))->client, "bob");
}

// What a watcher is told: the exact JSON, since a watcher in any language reads these fields.
TEST_F(LeaseTest, AWatcherIsToldTheOwnerAndTheWaitersInTheirOrder) {
    // A free board still has every field, with a null owner and an empty list of waiters. The
    // board number and the resetting flag come from the caller, not from the Lease.
    EXPECT_EQ(lease_json(0, lease, false), R"({"board":0,"owner":null,"resetting":false,"waiters":[]})");
    ASSERT_EQ(lease.acquire(holder(1, "alice"), t0, milliseconds(0)), Lease::Asked::Granted);
    ASSERT_EQ(lease.acquire(holder(2, "bob"), t0, milliseconds(100)), Lease::Asked::Queued);
    ASSERT_EQ(lease.acquire(holder(3, "carol"), t0, milliseconds(100)), Lease::Asked::Queued);
    EXPECT_EQ(lease_json(7, lease, true),
              R"({"board":7,"owner":{"client":"alice","since":"1970-01-01T00:00:00Z"},"resetting":true,)"
              R"("waiters":[{"client":"bob","since":"1970-01-01T00:00:00Z"},)"
              R"({"client":"carol","since":"1970-01-01T00:00:00Z"}]})");
}

} // namespace
} // namespace kalvesta::remote
