#include "environment.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace kalvesta::sim {

std::string environment_or(const char* name, const char* fallback) {
#if defined(_WIN32)
    // The process environment itself: a CRT's copy misses what the host set with
    // SetEnvironmentVariableA after it started.
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length > 0 && length < sizeof value) {
        return std::string(value, length);
    }
#else
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') {
        return value;
    }
#endif
    return fallback;
}

void tell_person(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
#if defined(_WIN32)
    OutputDebugStringA((line + "\n").c_str());
#endif
}

} // namespace kalvesta::sim
