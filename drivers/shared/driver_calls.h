// The seven functions of a board driver library as the driver-side programs see them: one
// table of entry points, and the names a recording gives them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tarvion/driver.h"

namespace kalvesta::drivers {

// All four lists below come from tarvion/driver_calls.def.
struct DriverCalls {
#define DRIVER_CALL(name, field, parameters) decltype(&::name) field = nullptr;
#include "tarvion/driver_calls.def"
};

enum class DriverCall : uint8_t {
#define DRIVER_CALL(name, field, parameters) name,
#include "tarvion/driver_calls.def"
};

inline constexpr std::array kDriverCallNames{
#define DRIVER_CALL(name, field, parameters) std::string_view(#name),
#include "tarvion/driver_calls.def"
};
static_assert(kDriverCallNames.size() == static_cast<size_t>(DriverCall::GetMeasBoardResult) + 1);

// Calls function(call, calls.field) for each driver call, in the list's order.
template <typename Calls, typename Function> void for_each_driver_call(Calls& calls, Function function) {
#define DRIVER_CALL(name, field, parameters) function(DriverCall::name, calls.field);
#include "tarvion/driver_calls.def"
}

constexpr std::string_view call_name(DriverCall call) { return kDriverCallNames[static_cast<size_t>(call)]; }

constexpr std::optional<DriverCall> call_named(std::string_view name) {
    for (size_t i = 0; i < kDriverCallNames.size(); ++i) {
        if (kDriverCallNames[i] == name) {
            return static_cast<DriverCall>(i);
        }
    }
    return std::nullopt;
}

} // namespace kalvesta::drivers
