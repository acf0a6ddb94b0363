// The debug trace: pieces handed to the platform one call each, only while the
// configuration switched the trace on. Formatted lines go through fixed buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/context.h"

#if defined(__GNUC__)
#define KV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KV_PRINTF_FORMAT(fmt, args)
#endif

namespace kalvesta {

[[nodiscard]] inline bool trace_on() noexcept { return g_context.RG_bDebug != 0; }

// One piece, unchanged.
void trace_piece(const char* text) noexcept;

// Formats into buffer (at most limit bytes, NUL included; longer text is cut) and
// writes the result as one piece. Nothing happens while the trace is off.
void trace_format(char* buffer, size_t limit, const char* format, ...) noexcept KV_PRINTF_FORMAT(3, 4);

enum class BannerStyle : uint8_t {
    long_form,  // "--------Kalvesta : NAME-------- \n"
    short_form, // "Kalvesta : NAME \n"
    own_text,   // the text is the whole banner
};

// The banner an export writes first. name is the export name without its leading underscore.
void trace_banner(BannerStyle style, const char* name) noexcept;

// "Voie : ", the channel as "%ld\n", then "\n": three pieces.
void trace_channel(int32_t channel) noexcept;

} // namespace kalvesta
