// The services kalvesta-cli needs from the operating system, one file per system: loading
// the Kalvesta library, finding its exports by name, setting the environment, telling a
// terminal and a closed pipe.
#pragma once

#include <cstring>
#include <string>

#include "invoke.h"

namespace kalvesta::cli {

// Loads the Kalvesta library the first time it is asked, so that the commands that need no
// board (list, help, --version) run where no library or driver is installed. Empty when
// the library is loaded; else which file is missing and where the loader looked for it.
[[nodiscard]] const std::string& load_library();

// The export's entry point in the loaded library, or null when it is not loaded or does
// not have it.
[[nodiscard]] AnyEntry find_entry(const std::string& name);

// The same, typed as the header declares it: entry_as<decltype(_CLOSEBOARD)>("_CLOSEBOARD").
template <typename Function> [[nodiscard]] Function* entry_as(const std::string& name) {
    const AnyEntry entry = find_entry(name);
    Function* typed = nullptr;
    static_assert(sizeof typed == sizeof entry);
    std::memcpy(&typed, &entry, sizeof typed);
    return typed;
}

// Sets a variable of the process environment, where the driver library reads it.
void set_environment(const char* name, const std::string& value);

[[nodiscard]] bool stderr_is_terminal();
[[nodiscard]] bool stdout_is_terminal();
// Right after a write failed: whether it was to a pipe whose reader has gone (EPIPE; on
// Windows ERROR_NO_DATA, ERROR_BROKEN_PIPE or, under Wine, ERROR_PIPE_NOT_CONNECTED, which
// the C runtime reports as EINVAL).
[[nodiscard]] bool last_write_met_a_closed_pipe();

} // namespace kalvesta::cli
