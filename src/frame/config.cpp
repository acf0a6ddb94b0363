/*
 * Turns the file's Debug and Delay keys into the pause length kept in the context and the entry
 * word's flags, which send later calls down the checked path.
 */
#include "frame/config.h"

#include <cstring>

#include "frame/claim.h"
#include "frame/context.h"
#include "platform/platform.h"

namespace kalvesta {

void set_configuration(bool trace, uint32_t delay_ms) noexcept {
    g_context.pause_ms = delay_ms;
    set_entry_flags((trace ? kEntryTrace : 0U) | (delay_ms != 0 ? kEntryPaced : 0U));
}

uint32_t read_configuration() noexcept {
    char debug[50] = {};
    platform::profile_string(kConfigSection, "Debug", "no", debug, sizeof debug, kConfigFile);
    // Delay=-1 arrives as 4294967295, above kLongestDelayMs, so 0 is stored.
    const uint32_t delay = platform::profile_int(kConfigSection, "Delay", 0, kConfigFile);
    // Four bytes, the terminator included: "yes" only, case and all.
    set_configuration(std::memcmp(debug, "yes", 4) == 0, delay <= kLongestDelayMs ? delay : 0);
    return delay;
}

} // namespace kalvesta
