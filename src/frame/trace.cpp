/*
 * Formats trace text into fixed buffers for the platform; only trace_format tests the flag itself,
 * while the banner and channel writers rely on trace.h's inline wrappers.
 */
#include "frame/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace kalvesta {

void trace_format(char* buffer, size_t limit, const char* format, ...) noexcept {
    // With a zero limit vsnprintf writes no terminator, so debug_output would read past the text.
    if (!trace_on() || limit == 0) {
        return;
    }
    va_list args;
    va_start(args, format);
    // Truncation keeps the line and its terminator inside the buffer.
    std::vsnprintf(buffer, limit, format, args); // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(args);
    platform::debug_output(buffer);
}

void write_banner(BannerStyle style, const char* name) noexcept {
    if (style == BannerStyle::own_text) {
        platform::debug_output(name);
        return;
    }
    char banner[100];
    if (style == BannerStyle::long_form) {
        // The fixed text takes 29 characters, so a name over 70 loses the closing newline.
        std::snprintf(banner, sizeof banner, "--------Kalvesta : %s-------- \n", name);
    } else {
        std::snprintf(banner, sizeof banner, "Kalvesta : %s \n", name);
    }
    platform::debug_output(banner);
}

void write_channel(int32_t channel) noexcept {
    char value[20];
    platform::debug_output("Voie : ");
    // The cast matches %ld where int32_t is int.
    std::snprintf(value, sizeof value, "%ld\n", static_cast<long>(channel));
    platform::debug_output(value);
    platform::debug_output("\n");
}

} // namespace kalvesta
