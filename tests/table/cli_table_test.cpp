// kalvesta-cli's own table of exports against src/exports.tsv: the same exports, each with
// the same argument kinds in the same order and the same success codes. (The tool's
// compiler already checks its kinds against kalvesta.h; this ties them to the table.)
#include <gmock/gmock.h>

#include <set>
#include <string>

#include "exports_table.h"

namespace {

// A table row kept as text. Its args and success are compared with the strings built below, so
// spelling, order and spacing all count.
struct TableRow {
    const char* name;
    const char* args;
    const char* success;
};

#include "cli_rows.inc"

using kalvesta::cli::ArgKind;
using kalvesta::cli::ArgSpec;
using kalvesta::cli::ExportSpec;

// Writes the USB size only when it differs: 40 and 40 give ":40", while 40 and 44 give ":40:44".
std::string sizes(const ArgSpec& arg) {
    std::string text = ":" + std::to_string(arg.size);
    if (arg.size_usb != arg.size) {
        text += ":" + std::to_string(arg.size_usb);
    }
    return text;
}

// One argument as the table writes its kind.
std::string table_kind(const ArgSpec& arg) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new kind. A value with no case comes out as "?".
    switch (arg.kind) {
    case ArgKind::board: return "board";
    case ArgKind::channel: return "channel";
    case ArgKind::selector: return "selector";
    case ArgKind::word: return "word";
    case ArgKind::uword: return "uword";
    // For text the size field serves as a flag: the value nullable_text marks an argument that may
    // be null.
    case ArgKind::text_in: return arg.size == kalvesta::cli::nullable_text ? "text_in_or_null" : "text_in";
    case ArgKind::bytes_in: return "bytes_in";
    case ArgKind::byte_count: return "byte_count";
    case ArgKind::result_words: return "result_words:" + std::to_string(arg.size);
    // Two channels with sizes 40 and 44 give "block_record_v1v2:40:44".
    case ArgKind::block_record: return (arg.channels == 2 ? "block_record_v1v2" : "block_record") + sizes(arg);
    case ArgKind::data_record: return "data_record:" + std::to_string(arg.size);
    case ArgKind::roll_record: return "roll_record";
    case ArgKind::roll_record_v1v2: return "roll_record_v1v2";
    case ArgKind::text_out: return "text_out";
    case ArgKind::bytes_out: return "bytes_out";
    case ArgKind::serial_reply: return "serial_reply";
    case ArgKind::serial_size: return "serial_size";
    case ArgKind::driver_count: return "driver_count";
    }
    return "?";
}

// Joins the kinds in argument order, as in "board word"; an export without arguments gives "-".
std::string table_args(const ExportSpec& signature) {
    std::string text;
    for (const ArgSpec& arg : signature.args) {
        // An empty text marks the first argument, which gets no space before it. This works
        // because table_kind never returns an empty string.
        text += (text.empty() ? "" : " ") + table_kind(arg);
    }
    return text.empty() ? "-" : text;
}

// Success codes 0 and 1 give "0 1"; when the second is no_second_success, the text is just "0".
std::string table_success(const ExportSpec& signature) {
    std::string text = std::to_string(signature.success);
    if (signature.also_success != ExportSpec::no_second_success) {
        text += " " + std::to_string(signature.also_success);
    }
    return text;
}

// Sets make the comparison independent of order and show missing and extra names in one failure.
// Repeated names collapse into one.
TEST(CliExportTable, ListsExactlyTheTablesExports) {
    std::set<std::string> table;
    for (const TableRow& row : kTableRows) {
        table.insert(row.name);
    }
    std::set<std::string> cli;
    for (const ExportSpec& signature : kalvesta::cli::all_exports()) {
        cli.insert(std::string(signature.name));
    }
    EXPECT_EQ(cli, table);
}

// Goes through the table's rows, so an export that only the tool lists is left to the test above.
TEST(CliExportTable, EachExportTakesTheTablesKindsAndSucceedsAlike) {
    for (const TableRow& row : kTableRows) {
        const ExportSpec* signature = kalvesta::cli::find_export(row.name);
        if (signature == nullptr) {
            continue; // reported by ListsExactlyTheTablesExports
        }
        // The left side is a std::string, so the characters are compared, not the pointers.
        EXPECT_EQ(table_args(*signature), row.args) << row.name;
        EXPECT_EQ(table_success(*signature), row.success) << row.name;
    }
}

} // namespace
