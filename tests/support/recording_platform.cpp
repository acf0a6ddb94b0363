/*
 * Stands in for the platform layer in tests: calls are written into one process-wide recorder, and
 * configuration lookups are answered from the text a test placed there. The lookups still run
 * through the shared profile reader, so a test supplies a file's bytes rather than ready answers.
 * What is recorded stays until the recorder is cleared, so one test's output can reach the next.
 */
#include "support/recording_platform.h"

#include <string_view>

#include "fake_driver.h"
#include "platform/platform.h"
#include "frame/profile_reader.h"

namespace kalvesta::testing {

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

std::string Recorder::text() const {
    std::string all;
    for (const std::string& piece : pieces) {
        all += piece;
    }
    return all;
}

} // namespace kalvesta::testing

namespace kalvesta::platform {

using kalvesta::testing::recorder;

void debug_output(const char* text) noexcept { recorder().pieces.emplace_back(text); }

// The driver call count places the pause among the calls: 2 means two calls were logged before it.
void sleep_ms(uint32_t milliseconds) noexcept { recorder().pauses.push_back({milliseconds, fake_call_count()}); }

namespace {
// The view points into the recorder's own string, so it holds only until config is changed or
// cleared. The name is logged even when there is no file, which reads as empty text.
std::string_view config_view(const char* file) {
    recorder().config_files_asked.emplace_back(file);
    if (!recorder().config) {
        return {};
    }
    return *recorder().config;
}
} // namespace

uint32_t profile_string(const char* section, const char* key, const char* default_value, char* buffer,
                        uint32_t size, const char* file) noexcept {
    return profile_string_from(config_view(file), section, key, default_value, buffer, size);
}

uint32_t profile_int(const char* section, const char* key, int32_t default_value, const char* file) noexcept {
    return profile_int_from(config_view(file), section, key, default_value);
}

// The address of a variable of the thread's own.
uintptr_t current_thread() noexcept {
    // Threads alive at the same time have different marks, hence different addresses; an address
    // may be reused once its thread ends.
    thread_local const char mark = 0;
    return reinterpret_cast<uintptr_t>(&mark);
}

void message_box(const char* text, const char* title) noexcept {
    recorder().boxes.push_back({title, text});
    // The box is already recorded when the hook runs, so the hook can inspect it. Calling an empty
    // std::function would throw, which would end the program in this noexcept function.
    if (recorder().during_box) {
        recorder().during_box();
    }
}

} // namespace kalvesta::platform
