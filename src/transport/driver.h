// The seven functions of the board driver library, imported by name (Tarvion.dll,
// libtarvion.so). Every one is cdecl and answers with an 8-bit result.
#pragma once

#include <cstdint>

#include "transport/blocks.h"

#if defined(_WIN32)
#define TARVION_CALL __cdecl
#else
#define TARVION_CALL
#endif

extern "C" {
uint8_t TARVION_CALL LoadMeasDrivers(void);
uint8_t TARVION_CALL EnumMeasDrivers(uint32_t first, uint32_t second, uint32_t* count);
uint8_t TARVION_CALL InitialiseMeasBoard(uint32_t board);
uint8_t TARVION_CALL ResetMeasBoard(uint32_t board);
uint8_t TARVION_CALL CleanupMeas(void);
uint8_t TARVION_CALL SendMeasBoardCmd(uint32_t board, const kalvesta::MeasBoardCmd* command,
                                      kalvesta::MeasBoardStatus* status, const void* payload);
uint8_t TARVION_CALL GetMeasBoardResult(uint32_t board, uint32_t size, void* buffer);
}
