// The command each hand-written export sends, as the export table gives it (class, code,
// timeout), from the table's X-macro list: a body names its export's entry
// (table::READ_EEPROM.code) instead of writing the number again.
#pragma once

#include <cstdint>

namespace kalvesta::table {

struct Command {
    uint8_t command_class;
    uint8_t code;
    uint32_t timeout_ms;
};

#define KALVESTA_SENDS(NAME, CLASS, CODE, TIMEOUT_MS) inline constexpr Command NAME{CLASS, CODE, TIMEOUT_MS};
#include "kalvesta_exports.def"

} // namespace kalvesta::table
