// The baselines: for each path, what a host calling the driver directly would write to get
// the same result in the same caller memory.
#pragma once

#include <cstdint>

#include "paths.h"

namespace kalvesta::bench {

int32_t host_write_command(CallerMemory& m);
int32_t host_read_results(CallerMemory& m);
int32_t host_read_scope(CallerMemory& m);
int32_t host_read_data(CallerMemory& m);
int32_t host_read_diesel(CallerMemory& m);
int32_t host_roll_vx(CallerMemory& m);
int32_t host_roll_v1v2(CallerMemory& m);
int32_t host_info(CallerMemory& m);
int32_t host_read_eeprom(CallerMemory& m);
int32_t host_receive_uart(CallerMemory& m);

} // namespace kalvesta::bench
