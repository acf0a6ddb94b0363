// The benchmark's board driver: every call answers at once, a send with the prepared status
// block and a fetch with the prepared reply, so that a benchmark measures the library and
// not a device.
#pragma once

#include <cstdint>

#include "tarvion/blocks.h"

extern "C" {
// The answer of every following send and fetch. The reply is not copied: it must outlive
// the calls that read it.
__attribute__((visibility("default"))) void bench_driver_answer(const kalvesta::MeasBoardStatus* status,
                                                                const uint8_t* reply, uint32_t reply_size);
}
