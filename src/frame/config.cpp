#include "frame/config.h"

#include <cstring>

#include "frame/context.h"
#include "platform/platform.h"

namespace kalvesta {

uint32_t read_configuration() noexcept {
    char debug[50] = {};
    platform::profile_string(kConfigSection, "Debug", "no", debug, sizeof debug, kConfigFile);
    const uint32_t delay = platform::profile_int(kConfigSection, "Delay", 0, kConfigFile);
    g_context.RG_lDelay = delay <= kLongestDelayMs ? delay : 0;
    // Four bytes, the terminator included: "yes" only, case and all.
    g_context.RG_bDebug = std::memcmp(debug, "yes", 4) == 0 ? 1 : 0;
    return delay;
}

} // namespace kalvesta
