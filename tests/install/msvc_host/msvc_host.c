/* A host built as MSVC builds one (the MSVC ABI, linked against Kalvesta.lib with the
 * linker's default options) but with no C runtime, so that no Windows SDK is needed: its
 * entry point calls the library and returns the process's exit status. 0 when the board
 * started, the voltmeter answered on channel 1 and the board closed; else the number of
 * the step that failed. */
#include <kalvesta.h>

int __cdecl host_main(void) {
    const uint32_t board = 0;
    uint32_t drivers = 0;
    int32_t reading[KALVESTA_VOLTMETRE_RESULTATS_WORDS];
    int status = 0;
    if (_WAITBOARDINIT(0, 0, &drivers) != KALVESTA_OK || drivers == 0) {
        status = 1;
    } else if (_APPLI_START(board, "ISA") != KALVESTA_OK) {
        status = 2;
    } else if (_VOLTMETRE_START(board, 1, 0, 0, 0, 0, 0) != KALVESTA_OK) {
        status = 3;
    } else if (_VOLTMETRE_RESULTATS(board, 1, reading) != KALVESTA_OK) {
        status = 4;
    }
    if (_CLOSEBOARD() != KALVESTA_OK && status == 0) {
        status = 5;
    }
    (void)_CLEANUPMEAS();
    return status;
}
