// Which export made a recorded command: told from its class, code and data size through the
// export table. Some commands are sent by more than one export; then every one is named.
#pragma once

#include <cstdint>
#include <string>

#include "recording.h"

namespace kalvesta::cli {

enum class ReplyForm : std::uint8_t { other, block, block_v1v2, data, roll, roll_v1v2 };

struct ExportGuess {
    std::string names;                 // "_VOLTMETRE_RESULTATS ch1", "_A or _B", or "unknown"
    ReplyForm form = ReplyForm::other; // of the first export named
    std::string first;                 // the first export named, without its channel
};

[[nodiscard]] ExportGuess export_of(const kalvesta::MeasBoardCmd& command);

// The export a driver function serves in the library's life cycle, e.g. "_WAITBOARDINIT".
[[nodiscard]] const char* lifecycle_export(kalvesta::drivers::DriverCall call);

} // namespace kalvesta::cli
