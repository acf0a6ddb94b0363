// Windows: the real services, called by their ANSI names.
#include <windows.h>

#include "platform/platform.h"

namespace kalvesta::platform {

void debug_output(const char* text) noexcept { OutputDebugStringA(text); }

void sleep_ms(uint32_t milliseconds) noexcept { Sleep(milliseconds); }

uint32_t profile_string(const char* section, const char* key, const char* default_value, char* buffer, uint32_t size,
                        const char* file) noexcept {
    // A value too long for the buffer is cut but still terminated, and the result is then size -
    // 1: 9 for a 10-byte buffer.
    return GetPrivateProfileStringA(section, key, default_value, buffer, size, file);
}

uint32_t profile_int(const char* section, const char* key, int32_t default_value, const char* file) noexcept {
    // A negative default comes back as its unsigned pattern: -1 returns 4294967295.
    return GetPrivateProfileIntA(section, key, default_value, file);
}

uintptr_t current_thread() noexcept { return GetCurrentThreadId(); }

// Blocks the calling thread until the user closes the box.
void message_box(const char* text, const char* title) noexcept { MessageBoxA(nullptr, text, title, MB_OK); }

} // namespace kalvesta::platform
