// Oscilloscope commands: voltage, current (AMP), voltage and current, and the scope measurement.
// Each export is its row of the export table (src/exports.tsv); commands/table_rows.h makes
// the row and the export from it.
#include "commands/table_rows.h"

#define KALVESTA_OSCILLOSCOPE_COMMAND KALVESTA_COMMAND_EXPORT
#include "kalvesta_exports.def"
