// The process environment as the virtual board reads it, and where it speaks to a person.
#pragma once

#include <string>

namespace kalvesta::sim {

// The value of the variable, or the fallback when it is unset or empty.
std::string environment_or(const char* name, const char* fallback);

// One line for the person running the host: on standard error, and on Windows on the debug
// output too, which a debugger sees from a host without a console and from the 64-bit
// bridge's helper, whose standard error leads nowhere.
void tell_person(const std::string& line);

} // namespace kalvesta::sim
