// The debug trace: pieces handed to the platform one call each, only while the
// configuration switched the trace on. Formatted lines go through fixed buffers.
//
// The flag is tested where the piece is, before any argument is prepared: with the trace off
// nothing is formatted or called. What is written while it is on lives in trace.cpp, so that
// the exports hold none of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/claim.h"
#include "frame/context.h"
#include "platform/platform.h"

#if defined(__GNUC__)
#define KV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KV_PRINTF_FORMAT(fmt, args)
#endif

namespace kalvesta {

[[nodiscard, gnu::always_inline]] inline bool trace_on() noexcept {
    return (entry_word().load(std::memory_order_relaxed) & kEntryTrace) != 0;
}

// One piece, unchanged.
[[gnu::always_inline]] inline void trace_piece(const char* text) noexcept {
    if (trace_on()) {
        platform::debug_output(text);
    }
}

// Formats into buffer (at most limit bytes, NUL included; longer text is cut) and
// writes the result as one piece. Nothing happens while the trace is off. A caller that
// would prepare its arguments for nothing tests trace_on() first.
void trace_format(char* buffer, size_t limit, const char* format, ...) noexcept KV_PRINTF_FORMAT(3, 4);

enum class BannerStyle : uint8_t {
    long_form,  // "--------Kalvesta : NAME-------- \n"
    short_form, // "Kalvesta : NAME \n"
    own_text,   // the text is the whole banner
};

// The written halves of the two pieces below, for a trace that is on.
void write_banner(BannerStyle style, const char* name) noexcept;
void write_channel(int32_t channel) noexcept;

// The banner an export writes first. name is the export name without its leading underscore.
[[gnu::always_inline]] inline void trace_banner(BannerStyle style, const char* name) noexcept {
    if (trace_on()) {
        write_banner(style, name);
    }
}

// "Voie : ", the channel as "%ld\n", then "\n": three pieces.
[[gnu::always_inline]] inline void trace_channel(int32_t channel) noexcept {
    if (trace_on()) {
        write_channel(channel);
    }
}

} // namespace kalvesta
