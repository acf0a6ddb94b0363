// Rolling (continuous) acquisition commands: one channel, both channels, resistance, and the
// rolling measurement read as two channels.
// Each export is its row of the export table (src/exports.tsv); commands/table_rows.h makes
// the row and the export from it.
#include "commands/table_rows.h"

#define KALVESTA_ROLLING_COMMAND KALVESTA_COMMAND_EXPORT
#include "kalvesta_exports.def"
