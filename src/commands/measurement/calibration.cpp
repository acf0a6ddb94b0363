// Calibration and offset commands: channel and ammeter calibration, storing and clearing the
// board's calibration, the current-probe and ohmmeter offsets.
// Each export is its row of the export table (src/exports.tsv); commands/table_rows.h makes
// the row and the export from it.
#include "commands/table_rows.h"

#define KALVESTA_CALIBRATION_COMMAND KALVESTA_COMMAND_EXPORT
#include "kalvesta_exports.def"
