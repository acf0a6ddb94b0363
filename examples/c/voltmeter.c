/* A host in C: start the board, take one voltmeter reading on channel 1, read the text of
 * the application firmware, and close the board. Every call's result code is checked; the
 * result array and the text buffer are sized by the constants of kalvesta.h. */
#include <stdio.h>
#include <stdlib.h>

#include <kalvesta.h>

static int failed(const char* call, int32_t result) {
    if (result == KALVESTA_OK) {
        return 0;
    }
    fprintf(stderr, "%s returned %ld\n", call, (long)result);
    return 1;
}

int main(void) {
    const uint32_t board = 1;
    uint32_t drivers = 0;
    int32_t reading[KALVESTA_VOLTMETRE_RESULTATS_WORDS];
    char* text;
    int status = 1;

    if (failed("_WAITBOARDINIT", _WAITBOARDINIT(0, 0, &drivers)) ||
        failed("_APPLI_START", _APPLI_START(board, "ISA"))) {
        _CLEANUPMEAS();
        return 1;
    }
    printf("drivers found: %lu\n", (unsigned long)drivers);

    /* Start word 0: readings averaged into one result; the other words are the range set-up. */
    if (!failed("_VOLTMETRE_START", _VOLTMETRE_START(board, KALVESTA_CHANNEL_1, 1, 0, 0, 0, 0)) &&
        !failed("_VOLTMETRE_RESULTATS", _VOLTMETRE_RESULTATS(board, KALVESTA_CHANNEL_1, reading))) {
        printf("channel 1: %ld uV (min %ld, max %ld)\n", (long)reading[0], (long)reading[1], (long)reading[2]);
        _STOP_MULTIMETRE(board, KALVESTA_CHANNEL_1);

        /* The library writes the board's whole text and is not told the buffer's size. */
        text = malloc(KALVESTA_REPLY_BUFFER_BYTES);
        if (text != NULL && !failed("_INFO_APPLI", _INFO_APPLI(board, text))) {
            printf("application firmware: %s\n", text);
            status = 0;
        }
        free(text);
    }

    _CLOSEBOARD();
    _CLEANUPMEAS();
    return status;
}
