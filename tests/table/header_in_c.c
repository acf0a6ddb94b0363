/* kalvesta.h compiles as C, and its size constants are constant expressions there too. */
#include "kalvesta.h"

static int32_t reading[KALVESTA_VOLTMETRE_RESULTATS_WORDS];
_Static_assert(sizeof reading == 36, "nine result words");
_Static_assert(sizeof(KalvestaBlockRecord) == KALVESTA_BLOCK_RECORD_BYTES, "block record size");

int32_t* kalvesta_header_in_c(void);
int32_t* kalvesta_header_in_c(void) { return reading; }
