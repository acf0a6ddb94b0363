// Auxiliary measurements: one-shot reads (analogue inputs, battery voltage, SO2, 4-20 mA,
// cable recognition) and the DENT, ALL, transponder and DIESEL start-read-stop groups.
// Each export is its row of the export table (src/exports.tsv); commands/table_rows.h makes
// the row and the export from it.
#include "commands/table_rows.h"

#define KALVESTA_AUXILIARY_COMMAND KALVESTA_COMMAND_EXPORT
#include "kalvesta_exports.def"
