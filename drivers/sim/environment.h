// The process environment as the virtual board reads it.
#pragma once

#include <string>

namespace sim {

// The value of the variable, or the fallback when it is unset or empty.
std::string environment_or(const char* name, const char* fallback);

} // namespace sim
