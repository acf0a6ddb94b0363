/*
 * Names the export behind a recorded command by scanning the decode rows for its class, data size
 * and code. Rows are tried in table order and the scan does not stop at a match, so the order
 * decides which export supplies the reply form and which names follow it. Driver calls outside the
 * command exchange are named by a plain switch instead.
 */
#include "decode_table.h"

#include <string_view>

namespace kalvesta::cli {
namespace {

struct DecodeRow {
    std::string_view name;
    int command_class;
    int code;                   // channel 1's, or the only one
    int code_ch2;               // -1 without a channel
    std::string_view data_size; // a number, "count", "count+2" or "text+1"
    ReplyForm form;
};

#include "decode_rows.inc"

bool size_fits(std::string_view data_size, std::uint32_t size) {
    if (data_size == "count" || data_size == "text+1") {
        return true;
    }
    if (data_size == "count+2") {
        return size >= 2;
    }
    // A plain number is read digit by digit, "12" as 1 * 10 + 2, and must equal the size exactly.
    std::uint32_t fixed = 0;
    for (char c : data_size) {
        fixed = fixed * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return fixed == size;
}

} // namespace

ExportGuess export_of(const kalvesta::MeasBoardCmd& command) {
    ExportGuess guess;
    for (const DecodeRow& row : kDecodeRows) {
        if (row.command_class != command.Class || !size_fits(row.data_size, command.DataSize)) {
            continue;
        }
        std::string name;
        // Channel 1's code is tested first, so a row adds one name at most, even if both its codes
        // are equal.
        if (row.code == command.Code) {
            name = std::string(row.name) + (row.code_ch2 >= 0 ? " ch1" : "");
        } else if (row.code_ch2 == command.Code) {
            name = std::string(row.name) + " ch2";
        } else {
            continue;
        }
        // The bare name is kept beside the display text because a lookup by export name would not
        // match one ending in " ch1".
        if (guess.names.empty()) {
            guess.form = row.form;
            guess.first = std::string(row.name);
        }
        guess.names += (guess.names.empty() ? "" : " or ") + name;
    }
    // Here first stays empty and form stays other.
    if (guess.names.empty()) {
        guess.names = "unknown";
    }
    return guess;
}

// A call without an export gives an empty string, not null, so the result can be appended to a
// string directly.
const char* lifecycle_export(kalvesta::drivers::DriverCall call) {
    using kalvesta::drivers::DriverCall;
    switch (call) {
    case DriverCall::LoadMeasDrivers:
    case DriverCall::EnumMeasDrivers: return "_WAITBOARDINIT";
    case DriverCall::InitialiseMeasBoard: return "_APPLI_START";
    case DriverCall::ResetMeasBoard: return "_RESETBOARD";
    case DriverCall::CleanupMeas: return "_CLEANUPMEAS";
    default: return "";
    }
}

} // namespace kalvesta::cli
