// Busy for a number of nanoseconds on the performance counter, without sleeping: how the
// bridge's tests make a host or a driver take a given time around the bridge's polling bound.
#pragma once

#include <windows.h>

#include <cstdint>

inline void busy_for(uint32_t nanoseconds) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER began;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&began);
    do {
        QueryPerformanceCounter(&now);
    } while ((now.QuadPart - began.QuadPart) * 1000000000 < frequency.QuadPart * nanoseconds);
}
