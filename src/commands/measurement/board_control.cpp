// Board control commands: multiplexer, relays, latch, daughter-board selection, function
// generator, the processor's idle and power-down modes, and the port read and write.
// Each export is its row of the export table (src/exports.tsv); commands/table_rows.h makes
// the row and the export from it.
#include "commands/table_rows.h"

#define KALVESTA_BOARD_CONTROL_COMMAND KALVESTA_COMMAND_EXPORT
#include "kalvesta_exports.def"
