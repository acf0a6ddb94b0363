// Where the bridge's files lie, as the bridge, the helper and the hosts that check for them
// (kalvesta-cli, the panel) all look: the helper in a folder beside the bridge, the real
// 32-bit driver named by an environment variable, else beside the helper. And how a host
// tells the bridge from any other 64-bit Tarvion.dll (the network driver, a vendor's own).
#pragma once

namespace kalvesta::bridge {

// The helper's path relative to the bridge's directory.
inline constexpr wchar_t kHelperSubdir[] = L"driver32";
inline constexpr wchar_t kHelperName[] = L"driver32\\kalvesta-driver32.exe";
// The full path of the real 32-bit Tarvion.dll, when it is not the one beside the helper.
inline constexpr wchar_t kDriverVariable[] = L"KALVESTA_DRIVER32";
inline constexpr wchar_t kDriverName[] = L"Tarvion.dll";
// An export beyond the seven driver calls that the bridge alone has (it returns kHelperName).
// Only a Tarvion.dll that has it needs the helper; any other is a driver like the 32-bit one.
inline constexpr char kBridgeMarker[] = "TarvionBridgeHelper";

} // namespace kalvesta::bridge
