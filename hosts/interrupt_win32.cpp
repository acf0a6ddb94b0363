#include <windows.h>

#include <atomic>

#include "interrupt.h"

namespace kalvesta::cli {
namespace {

std::atomic<bool> g_interrupted{false};

// Runs on a thread of its own that the console starts; the calls go on in the main thread.
BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    // The second one is left to the default handler, which ends the process.
    return g_interrupted.exchange(true) ? FALSE : TRUE;
}

} // namespace

void catch_interrupts() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool interrupted() { return g_interrupted.load(); }

} // namespace kalvesta::cli
