/* A host linked against the installed library: starts the board, reads the boot firmware's
 * text, closes. Exits 0 only when every call succeeded and the text came back, which only a
 * driver (here the virtual board) can give. */
#include <kalvesta.h>
#include <stdio.h>

static char text[KALVESTA_REPLY_BUFFER_BYTES];

static int ok(const char* call, int32_t result) {
    if (result != KALVESTA_OK) {
        fprintf(stderr, "%s returned %ld\n", call, (long)result);
    }
    return result == KALVESTA_OK;
}

int main(void) {
    const uint32_t board = 0;
    uint32_t drivers = 0;
    int good = ok("_WAITBOARDINIT", _WAITBOARDINIT(0, 0, &drivers)) && ok("_APPLI_START", _APPLI_START(board, "ISA")) &&
               ok("_INFO_BOOT", _INFO_BOOT(board, text));
    good = ok("_CLOSEBOARD", _CLOSEBOARD()) && good;
    (void)_CLEANUPMEAS(); /* the driver's own clean-up result, not a Kalvesta code */
    if (good && text[0] == '\0') {
        fprintf(stderr, "_INFO_BOOT gave no text\n");
        good = 0;
    }
    printf("drivers: %lu, boot firmware: %s\n", (unsigned long)drivers, text);
    return good ? 0 : 1;
}
