// The operating-system services the library uses, and nothing else of the OS.
// One implementation per system is linked in (platform_win32.cpp, platform_posix.cpp);
// the tests link a recording one instead.
#pragma once

#include <cstdint>

namespace kalvesta::platform {

// Delivers one trace piece to the debug output, unchanged and in one piece.
void debug_output(const char* text) noexcept;

// Suspends the calling thread.
void sleep_ms(uint32_t milliseconds) noexcept;

// GetPrivateProfileStringA: the value text (or default_value when missing) copied into
// buffer, always NUL-terminated. Returns the number of characters copied.
uint32_t profile_string(const char* section, const char* key, const char* default_value, char* buffer, uint32_t size,
                        const char* file) noexcept;

// GetPrivateProfileIntA: the value as an unsigned integer, or default_value when missing.
uint32_t profile_int(const char* section, const char* key, int32_t default_value, const char* file) noexcept;

// The calling thread, as a value no other living thread has and that is never 0.
uintptr_t current_thread() noexcept;

// A modal message with an OK button and no owner window; returns when it is dismissed.
void message_box(const char* text, const char* title) noexcept;

} // namespace kalvesta::platform
