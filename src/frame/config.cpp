#include "frame/config.h"

#include <cstring>

#include "frame/context.h"
#include "platform/platform.h"

namespace kalvesta {

void read_configuration() noexcept {
    char debug[50] = {};
    platform::profile_string(kConfigSection, "Debug", "no", debug, sizeof debug, kConfigFile);
    g_context.RG_lDelay = platform::profile_int(kConfigSection, "Delay", 0, kConfigFile);
    // Four bytes, the terminator included: "yes" only, case and all.
    g_context.RG_bDebug = std::memcmp(debug, "yes", 4) == 0 ? 1 : 0;
}

} // namespace kalvesta
