// A 32-bit driver for the bridge's tests: the lifecycle calls succeed, a send never
// returns (a board that hangs), so that a test can see the bridge give up on it or lose its
// helper in the middle of the call. EnumMeasDrivers takes as long as it is told (its first
// argument, in nanoseconds, without sleeping) and answers its second argument as the
// count, so that a test can tell each call's answer from another's.
#include <windows.h>

#include "busy_wait.h"
#include "tarvion/driver.h"

extern "C" {
uint8_t TARVION_CALL LoadMeasDrivers(void) { return 1; }
uint8_t TARVION_CALL EnumMeasDrivers(uint32_t nanoseconds, uint32_t answer, uint32_t* count) {
    busy_for(nanoseconds);
    *count = answer;
    return 1;
}
uint8_t TARVION_CALL InitialiseMeasBoard(uint32_t) { return 1; }
uint8_t TARVION_CALL ResetMeasBoard(uint32_t) { return 1; }
uint8_t TARVION_CALL CleanupMeas(void) { return 1; }
uint8_t TARVION_CALL SendMeasBoardCmd(uint32_t, const kalvesta::MeasBoardCmd*, kalvesta::MeasBoardStatus*,
                                      const void*) {
    Sleep(INFINITE);
    return 0;
}
uint8_t TARVION_CALL GetMeasBoardResult(uint32_t, uint32_t, void*) { return 0; }
}
