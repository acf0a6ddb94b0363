// Link-time stand-in for the driver on Linux, like an import library on Windows: it gives
// libkalvesta.so its DT_NEEDED libtarvion.so. It is never shipped or loaded; the real
// driver (or the virtual board) is found by the loader at run time.
#include "transport/driver.h"

extern "C" {
uint8_t LoadMeasDrivers(void) { return 0; }
uint8_t EnumMeasDrivers(uint32_t, uint32_t, uint32_t*) { return 0; }
uint8_t InitialiseMeasBoard(uint32_t) { return 0; }
uint8_t ResetMeasBoard(uint32_t) { return 0; }
uint8_t CleanupMeas(void) { return 0; }
uint8_t SendMeasBoardCmd(uint32_t, const kalvesta::MeasBoardCmd*, kalvesta::MeasBoardStatus*, const void*) { return 0; }
uint8_t GetMeasBoardResult(uint32_t, uint32_t, void*) { return 0; }
}
