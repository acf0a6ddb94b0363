/*
 * Fills the table of driver entry points by looking up each name through the system's find_symbol.
 */
#include "driver_library.h"

#include <cstring>

namespace kalvesta::drivers {
namespace {

// The bytes are copied because C++ does not promise a cast from an object pointer to a function
// pointer.
template <typename F> bool take(void* symbol, F& function) {
    static_assert(sizeof function == sizeof symbol);
    std::memcpy(&function, &symbol, sizeof function);
    return function != nullptr;
}

} // namespace

std::string resolve_driver_calls(void* library, DriverCalls& calls) {
    const auto found = [library](DriverCall call, auto& function) {
        return take(find_symbol(library, std::string(call_name(call)).c_str()), function);
    };
    std::string missing;
    const auto need = [&](DriverCall call, auto& function) {
        // found runs first, so later entries are still filled after one is missing.
        if (!found(call, function) && missing.empty()) {
            missing = call_name(call);
        }
    };
    for_each_driver_call(calls, need);
    return missing.empty() ? "" : "does not export " + missing;
}

} // namespace kalvesta::drivers
