// What carries out the driver calls: one worker thread per served board, so that a long
// call on one board holds neither the network thread (pings, leases, refusals) nor the other
// boards' queues. The driver itself is called one call at a time across all boards, since a
// board driver is not known to take calls from several threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "driver_calls.h"
#include "driver_messages.h"
#include "recording.h"

namespace kalvesta::remote {

struct CallOutcome {
    CallReply reply;
    drivers::RecordedCall record; // as the recorder would write it, less sequence and time
};

// Makes the call on the driver with the request's arguments and blocks, as the host would.
[[nodiscard]] CallOutcome execute(const drivers::DriverCalls& driver, const CallRequest& request);

class BoardWorker {
  public:
    BoardWorker();
    ~BoardWorker();
    BoardWorker(const BoardWorker&) = delete;
    BoardWorker& operator=(const BoardWorker&) = delete;

    // Runs job on the worker thread, after the jobs before it.
    void post(std::function<void()> job);
    // Runs the jobs posted so far and ends the thread; the destructor does it too.
    void stop();

  private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kalvesta::remote
