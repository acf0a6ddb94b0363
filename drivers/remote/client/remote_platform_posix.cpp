#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "remote_platform.h"

namespace kalvesta::remote {

std::filesystem::path beside_host(const char* name) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(name) : program.parent_path() / name;
}

void say(const std::string& text) {
    const std::string line = text + "\n";
    // One write, so that the line is not broken up by the host's own output.
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace kalvesta::remote
