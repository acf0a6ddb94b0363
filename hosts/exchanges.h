// Recorded driver calls as exchanges: a send and the fetch that took its reply, or one call of
// another kind, each named by the export that made it and shown in the columns kalvesta-cli
// decode prints. The panel shows a watched board's served calls through the same rows.
#pragma once

#include <string>
#include <vector>

#include "board_description.h"
#include "decode_table.h"
#include "recording.h"

namespace kalvesta::cli {

struct Exchange {
    const kalvesta::drivers::RecordedCall* send = nullptr; // or the lone call
    const kalvesta::drivers::RecordedCall* fetch = nullptr;
    ExportGuess guess;
};

// The export that made a call, as its exchange is named: a send's by its command block, a
// lone fetch or a life-cycle call by what it is.
[[nodiscard]] ExportGuess guess_of(const kalvesta::drivers::RecordedCall& call);
// Pairs each send with the fetch that follows it.
[[nodiscard]] std::vector<Exchange> exchanges_of(const std::vector<kalvesta::drivers::RecordedCall>& calls);

struct Columns {
    std::string line, time_ms, name, command_class, code, data_size, status, reply, result;
};

[[nodiscard]] Columns columns_of(const Exchange& e);

// The result words the library copies into the caller's array from the exchange's reply (as
// many as the export's array holds, whole words of the reply only, and only when the board
// answered with a Status_Comm of 0), with their meaning where the description gives one.
// Empty when the export fills no result array or nothing was copied.
[[nodiscard]] std::vector<kalvesta::hosts::ResultValue>
result_words_of(const Exchange& e, const kalvesta::hosts::BoardDescription* description);

} // namespace kalvesta::cli
