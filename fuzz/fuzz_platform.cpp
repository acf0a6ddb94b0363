#include "fuzz_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "frame/context.h"
#include "platform/platform.h"
#include "frame/profile_reader.h"

namespace kalvesta::fuzzing {

PlatformLog& platform_log() {
    static PlatformLog log;
    return log;
}

namespace {
volatile size_t g_sink;
} // namespace

void read_all(const uint8_t* bytes, size_t count) noexcept {
    size_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    g_sink = sum;
}

void read_text(const char* text) noexcept { g_sink = std::strlen(text); }

void fail(const char* what, const char* export_name, int call) {
    std::fprintf(stderr, "fuzz check failed: %s (call %d, %s)\n", what, call, export_name);
    std::abort();
}

} // namespace kalvesta::fuzzing

namespace kalvesta::platform {

using kalvesta::fuzzing::platform_log;

// Reading every byte up to the terminator lets the address sanitizer see a piece that is
// not terminated inside its buffer.
void debug_output(const char* text) noexcept {
    kalvesta::fuzzing::read_text(text);
    ++platform_log().pieces;
}

// The library pauses for its configured delay or for the fixed 10 ms of an empty read.
void sleep_ms(uint32_t milliseconds) noexcept {
    if (milliseconds != 10 && milliseconds != g_context.pause_ms) {
        kalvesta::fuzzing::fail("a pause that is neither the configured delay nor 10 ms");
    }
    ++platform_log().pauses;
}

uint32_t profile_string(const char* section, const char* key, const char* default_value, char* buffer, uint32_t size,
                        const char* /*file*/) noexcept {
    return profile_string_from(std::string_view(platform_log().config), section, key, default_value, buffer, size);
}

uint32_t profile_int(const char* section, const char* key, int32_t default_value, const char* /*file*/) noexcept {
    return profile_int_from(std::string_view(platform_log().config), section, key, default_value);
}

// One thread only.
uintptr_t current_thread() noexcept { return 1; }

void message_box(const char* text, const char* title) noexcept {
    kalvesta::fuzzing::read_text(text);
    kalvesta::fuzzing::read_text(title);
    ++platform_log().boxes;
}

} // namespace kalvesta::platform
