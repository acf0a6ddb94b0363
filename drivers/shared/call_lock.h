// One driver call at a time. The library calls its driver from one thread at a time, but a
// host may load a driver library itself and call it from several threads: each of the seven
// functions holds this lock for the whole call, so that the driver's state (the pending
// reply, the recording's file) sees one call after another. Included by the one file of a
// driver library that defines its seven functions, so that each library has its own lock.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <mutex>
#endif

namespace kalvesta::drivers {
namespace {

#if defined(_WIN32)
// A slim lock: no initialisation at load, and no thread library beyond the system's.
SRWLOCK g_call_lock = SRWLOCK_INIT;

class CallLock {
  public:
    CallLock() noexcept { AcquireSRWLockExclusive(&g_call_lock); }
    ~CallLock() { ReleaseSRWLockExclusive(&g_call_lock); }
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;
};
#else
std::mutex g_call_lock;

class CallLock {
  public:
    CallLock() { g_call_lock.lock(); }
    ~CallLock() { g_call_lock.unlock(); }
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;
};
#endif

} // namespace
} // namespace kalvesta::drivers
