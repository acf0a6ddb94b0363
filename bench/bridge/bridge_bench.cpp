// The cost of reaching the driver, as a Windows host pays it: one driver call and whole
// reads through Kalvesta.dll, timed with the performance counter. Built for both word
// sizes: the 32-bit build calls the 32-bit virtual board in its own process, the 64-bit build
// reaches the same board through the bridge and its helper, so the difference of the two is
// the bridge's. Run beside Kalvesta.dll and its Tarvion.dll (build/win64/sim for 64 bits,
// build/win64/driver32/sim for 32 bits). Prints the median of the repetitions per case,
// and for 64 bits the CPU time the helper spends while the host makes no call for a second.
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kalvesta.h"
#include "tarvion/driver.h"

namespace {

template <typename F> F find(HMODULE module, const char* name) {
    auto* function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (function == nullptr) {
        std::fprintf(stderr, "%s not found\n", name);
        std::exit(1);
    }
    return function;
}

double now_ns() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart);
}

// The median over `repetitions` of the mean time of one call in a loop of `iterations`.
template <typename Call> double median_ns(int repetitions, int iterations, Call call) {
    std::vector<double> means;
    for (int r = 0; r < repetitions; ++r) {
        const double began = now_ns();
        for (int i = 0; i < iterations; ++i) {
            if (!call()) {
                std::fprintf(stderr, "a measured call failed\n");
                std::exit(1);
            }
        }
        means.push_back((now_ns() - began) / iterations);
    }
    std::sort(means.begin(), means.end());
    return means[means.size() / 2];
}

// The median time of one call made after `idle_ms` without any, over `calls` calls: the
// cost of a call that finds the other side asleep.
template <typename Call> double median_after_idle_ns(int calls, DWORD idle_ms, Call call) {
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        Sleep(idle_ms);
        const double began = now_ns();
        if (!call()) {
            std::fprintf(stderr, "a measured call failed\n");
            std::exit(1);
        }
        times.push_back(now_ns() - began);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

uint64_t cpu_100ns(HANDLE process) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) {
        return 0;
    }
    const auto value = [](FILETIME t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return value(kernel) + value(user);
}

// The driver helper this process started, if it runs one (a 64-bit host through the bridge).
HANDLE helper_process() {
    HANDLE found = nullptr;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == nullptr;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            _wcsicmp(entry.szExeFile, L"kalvesta-driver32.exe") == 0) {
            found = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 7;
    HMODULE library = LoadLibraryA("Kalvesta.dll");
    if (library == nullptr) {
        std::fprintf(stderr, "Kalvesta.dll could not be loaded (error %lu)\n", GetLastError());
        return 1;
    }
    auto* wait_board_init = find<decltype(&_WAITBOARDINIT)>(library, "_WAITBOARDINIT");
    auto* appli_start = find<decltype(&_APPLI_START)>(library, "_APPLI_START");
    auto* voltmeter = find<decltype(&_VOLTMETRE_RESULTATS)>(library, "_VOLTMETRE_RESULTATS");
    auto* transponder = find<decltype(&_READ_TRANSPONDEUR)>(library, "_READ_TRANSPONDEUR");
    auto* close_board = find<decltype(&_CLOSEBOARD)>(library, "_CLOSEBOARD");
    auto* cleanup = find<decltype(&_CLEANUPMEAS)>(library, "_CLEANUPMEAS");
    uint32_t drivers = 0;
    if (wait_board_init(0, 0, &drivers) != KALVESTA_OK || appli_start(0, "ISA") != KALVESTA_OK) {
        std::fprintf(stderr, "the board did not start\n");
        return 1;
    }
    // The driver Kalvesta.dll has loaded: the virtual board, or the bridge to it.
    auto* enumerate = find<decltype(&EnumMeasDrivers)>(GetModuleHandleA("Tarvion.dll"), "EnumMeasDrivers");

    static int32_t words[KALVESTA_VOLTMETRE_RESULTATS_WORDS];
    static KalvestaDataRecord record;
    struct Case {
        const char* name;
        double ns;
    };
    const Case cases[] = {
        {"EnumMeasDrivers (one driver call)",
         median_ns(repetitions, iterations, [&] { return enumerate(0, 0, &drivers) == 1; })},
        {"_VOLTMETRE_RESULTATS (send, fetch of 36 bytes)",
         median_ns(repetitions, iterations, [&] { return voltmeter(0, 1, words) == KALVESTA_OK; })},
        {"_READ_TRANSPONDEUR (send, fetch of 36 + 4000 bytes)",
         median_ns(repetitions, iterations, [&] { return transponder(0, &record, 0) == KALVESTA_OK; })},
        {"EnumMeasDrivers, each after 2 ms without a call",
         median_after_idle_ns(std::max(iterations / 10, 5), 2, [&] { return enumerate(0, 0, &drivers) == 1; })},
    };
    // A helper must sleep while its host makes no call, not poll.
    double idle_helper_us = -1;
    if (HANDLE helper = helper_process()) {
        const uint64_t before = cpu_100ns(helper);
        Sleep(1000);
        idle_helper_us = static_cast<double>(cpu_100ns(helper) - before) / 10;
        CloseHandle(helper);
    }
    close_board();
    cleanup();
    std::printf("%d-bit host, %d x %d calls, median ns per call\n", static_cast<int>(8 * sizeof(void*)), repetitions,
                iterations);
    for (const Case& c : cases) {
        std::printf("%-55s %10.0f\n", c.name, c.ns);
    }
    if (idle_helper_us >= 0) {
        std::printf("%-55s %10.0f\n", "the helper's CPU time, host idle for 1 s (us)", idle_helper_us);
    }
    return 0;
}
