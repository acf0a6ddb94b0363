// Compiled on its own by the broken_row_names_its_rule test, which expects the build to fail
// and the compiler's message to name the one rule this row breaks.
#include "commands/command_row.h"

namespace kalvesta {

constexpr CommandRow kChannelCodesApart[] = {
    {.name = "X", .check = Check::channel, .code = 1, .code_ch2 = 3, .timeout_ms = 5000}};
static_assert(rows_are_sound(kChannelCodesApart));

} // namespace kalvesta
