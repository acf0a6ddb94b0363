/*
 * Makes one driver call from a request, and runs queued jobs on a thread of their own. execute()
 * builds the driver's arguments, then fills the reply and the record of the call side by side. In
 * BoardWorker, post() adds jobs and run() takes them in order; mutex_ guards the queue and the
 * stop flag, and wake_ signals a change to either.
 */
#include "board_worker.h"

#include <chrono>

namespace kalvesta::remote {
namespace {

// One lock for the whole process, so a long call on one board makes execute() for another board
// wait.
std::mutex g_driver_lock;

} // namespace

CallOutcome execute(const drivers::DriverCalls& driver, const CallRequest& request) {
    CallOutcome out;
    drivers::RecordedCall& record = out.record;
    CallReply& reply = out.reply;
    record.call = request.call;
    record.board = request.board;
    const std::lock_guard locked(g_driver_lock);
    // Read once the lock is held, so duration_us leaves out the time spent waiting for another
    // board's call.
    const auto begun = std::chrono::steady_clock::now();
    switch (request.call) {
    case DriverCall::LoadMeasDrivers: reply.result = driver.load(); break;
    case DriverCall::EnumMeasDrivers: {
        uint32_t count = request.count;
        reply.result = driver.enumerate(request.first, request.second, request.has_count ? &count : nullptr);
        reply.count = count;
        record.first = request.first;
        record.second = request.second;
        if (request.has_count) {
            record.count = count;
        }
        break;
    }
    case DriverCall::InitialiseMeasBoard: reply.result = driver.initialise(request.board); break;
    case DriverCall::ResetMeasBoard: reply.result = driver.reset(request.board); break;
    case DriverCall::CleanupMeas: reply.result = driver.cleanup(); break;
    case DriverCall::SendMeasBoardCmd: {
        MeasBoardCmd command = request.command.value_or(MeasBoardCmd{});
        MeasBoardStatus status = request.status.value_or(MeasBoardStatus{});
        // A payload of none is still a pointer when the host gave one.
        static const uint8_t kNoBytes = 0;
        const void* payload = nullptr;
        if (request.payload) {
            payload = request.payload->empty() ? &kNoBytes : request.payload->data();
        }
        reply.result = driver.send(request.board, request.command ? &command : nullptr,
                                   request.status ? &status : nullptr, payload);
        reply.status = status;
        record.command = request.command;
        record.payload = request.payload;
        if (request.status) {
            record.status = status;
        }
        break;
    }
    case DriverCall::GetMeasBoardResult: {
        std::vector<uint8_t> buffer(request.has_buffer ? request.size : 0);
        reply.result = driver.fetch(request.board, request.size, request.has_buffer ? buffer.data() : nullptr);
        record.size = request.size;
        record.buffer_given = request.has_buffer;
        // On result 0 the buffer is dropped: neither reply nor record carries bytes, though size
        // and buffer_given are still recorded.
        if (reply.result != 0 && request.has_buffer) {
            reply.bytes = std::move(buffer);
            record.reply = reply.bytes;
        }
        break;
    }
    }
    record.duration_us = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun).count());
    record.result = reply.result;
    return out;
}

// thread_ is the last member declared, so the mutex, queue and flag exist before run() starts
// using them.
BoardWorker::BoardWorker() : thread_([this] { run(); }) {}

BoardWorker::~BoardWorker() { stop(); }

void BoardWorker::stop() {
    // Already joined, as when the destructor follows a stop(). No job may call stop(), since the
    // thread would be joining itself.
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard locked(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BoardWorker::post(std::function<void()> job) {
    {
        const std::lock_guard locked(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BoardWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock locked(mutex_);
            wake_.wait(locked, [&] { return stopping_ || !jobs_.empty(); });
            // Tests the queue, not stopping_: with three jobs left at stop(), all three run before
            // the thread ends.
            if (jobs_.empty()) {
                return; // stopping, and every job posted has run
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without mutex_ held, so post() need not wait for the job to end.
        job();
    }
}

} // namespace kalvesta::remote
