// The exports that are one command row each, made from the export table: every fact of such
// an export (name, banner, code, timeout, reader, words, reply words, parameters) is written
// once, in src/exports.tsv, and reaches this code through the table's X-macro list
// (kalvesta_exports.def, made in the build). A family's file defines its family's macro as
// KALVESTA_COMMAND_EXPORT and includes the list; what an export does beyond its row is
// written by hand in the files of the other exports.
#pragma once

#include <cstdint>

#include "commands/command_row.h"
#include "frame/export.h"

namespace kalvesta {

// A command row from the table's facts. The table says what the command is on the wire; the
// row leaves out what its reader sends or reads by itself, as the row's rules ask: the
// diesel read's code, timeout and header words, the one-channel rolling read's timeout, and
// the rolling records' header words, which the reply gives.
consteval CommandRow table_row(const char* name, BannerStyle banner, const char* banner_text, Check check, uint8_t code,
                               uint8_t code_ch2, uint32_t timeout_ms, Reader reader, uint8_t words, uint8_t zero_words,
                               uint8_t reply_isa, uint8_t reply_usb) {
    const bool own_timeout = reader == Reader::read_diesel || reader == Reader::roll_vx;
    const bool own_words = reader == Reader::read_diesel || reader == Reader::roll_vx || reader == Reader::roll_v1v2;
    return CommandRow{.name = name,
                      .banner = banner,
                      .banner_text = banner_text,
                      .check = check,
                      .code = reader == Reader::read_diesel ? uint8_t{0} : code,
                      .code_ch2 = code_ch2,
                      .timeout_ms = own_timeout ? 0 : timeout_ms,
                      .reader = reader,
                      .words = words,
                      .zero_words = zero_words,
                      .reply_words = own_words ? uint8_t{0} : reply_isa,
                      .reply_words_usb = own_words || reply_usb == reply_isa ? uint8_t{0} : reply_usb};
}

} // namespace kalvesta

// One entry of the list: the row, and the export that hands its arguments to it.
// NOLINTBEGIN(bugprone-macro-parentheses): PARAMS and CALL_ARGS are parenthesised lists.
#define KALVESTA_COMMAND_EXPORT(NAME, BANNER, BANNER_TEXT, CHECK, CODE, CODE_CH2, TIMEOUT_MS, READER, WORDS,           \
                                ZERO_WORDS, REPLY_ISA, REPLY_USB, REPLY_USB_JOV, PARAMS, CALL_ARGS)                    \
    namespace kalvesta::rows {                                                                                         \
    constexpr CommandRow NAME = table_row(#NAME, BannerStyle::BANNER, BANNER_TEXT, Check::CHECK, CODE, CODE_CH2,       \
                                          TIMEOUT_MS, Reader::READER, WORDS, ZERO_WORDS, REPLY_ISA, REPLY_USB);        \
    }                                                                                                                  \
    KV_EXPORT int32_t KALVESTA_CALL _##NAME PARAMS {                                                                   \
        using namespace kalvesta;                                                                                      \
        return run_command<rows::NAME> CALL_ARGS;                                                                      \
    }
// NOLINTEND(bugprone-macro-parentheses)
