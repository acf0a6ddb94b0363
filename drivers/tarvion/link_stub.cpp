// Link-time stand-in for the driver on Linux, like an import library on Windows: it gives
// libkalvesta.so its DT_NEEDED libtarvion.so. It is never shipped or loaded; the real
// driver (or the virtual board) is found by the loader at run time.
#include "tarvion/driver.h"

// Each body ignores its parameters.
#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {
#define DRIVER_CALL(name, field, parameters)                                                                           \
    uint8_t name parameters { return 0; }
#include "tarvion/driver_calls.def"
}
