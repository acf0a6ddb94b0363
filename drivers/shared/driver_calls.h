// The seven functions of a board driver library as the driver-side programs see them: one
// table of entry points, and the names a recording gives them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "transport/driver.h"

namespace kalvesta::drivers {

struct DriverCalls {
    decltype(&::LoadMeasDrivers) load = nullptr;
    decltype(&::EnumMeasDrivers) enumerate = nullptr;
    decltype(&::InitialiseMeasBoard) initialise = nullptr;
    decltype(&::ResetMeasBoard) reset = nullptr;
    decltype(&::CleanupMeas) cleanup = nullptr;
    decltype(&::SendMeasBoardCmd) send = nullptr;
    decltype(&::GetMeasBoardResult) fetch = nullptr;
};

enum class DriverCall : uint8_t {
    LoadMeasDrivers,
    EnumMeasDrivers,
    InitialiseMeasBoard,
    ResetMeasBoard,
    CleanupMeas,
    SendMeasBoardCmd,
    GetMeasBoardResult,
};

inline constexpr std::array<std::string_view, 7> kDriverCallNames{
    "LoadMeasDrivers", "EnumMeasDrivers",  "InitialiseMeasBoard", "ResetMeasBoard",
    "CleanupMeas",     "SendMeasBoardCmd", "GetMeasBoardResult",
};
static_assert(kDriverCallNames.size() == static_cast<size_t>(DriverCall::GetMeasBoardResult) + 1);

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
