// What the network driver needs from the operating system, one file per system.
#pragma once

#include <filesystem>
#include <string>

namespace kalvesta::remote {

// A file of that name in the host program's directory.
[[nodiscard]] std::filesystem::path beside_host(const char* name);
// One message to standard error.
void say(const std::string& text);

} // namespace kalvesta::remote
