// The seven functions of the board driver library, imported by name (Tarvion.dll,
// libtarvion.so). Every one is cdecl and answers with an 8-bit result.
#pragma once

#include <cstdint>

#include "tarvion/blocks.h"

#if defined(_WIN32)
#define TARVION_CALL __cdecl
#else
#define TARVION_CALL
#endif

extern "C" {
#define DRIVER_CALL(name, field, parameters) uint8_t TARVION_CALL name parameters;
#include "tarvion/driver_calls.def"
}
