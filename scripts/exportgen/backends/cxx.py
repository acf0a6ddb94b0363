"""C++ made from the table: the X-macro list every C++ user includes, and the checks and rows
of the tests and of kalvesta-cli."""
from . import Backend, register
from .. import header
from ..table import FAMILIES, KIND_TYPES, RECORD_CONSTANTS, TableError, by_family, c_string

MADE = "// Made by scripts/gen-exports.py from src/exports.tsv: edit the table, not this file."

DEF_HEAD = MADE + """
//
// Every export, one entry each, family by family (in the reference's order), by ordinal
// within a family. Define the macros you use, then include this file: a macro left undefined
// expands to nothing, and the file undefines them all at its end, so that it can be included
// again with others.
//
//   KALVESTA_EXPORT(NAME, ORDINAL, FAMILY, SUCCESS, ALSO_SUCCESS, PARAMS, KINDS)
//     every export. NAME without its leading underscore; SUCCESS and ALSO_SUCCESS the result
//     codes that mean success (ALSO_SUCCESS -1: none); PARAMS its C parameter list in
//     parentheses, as kalvesta.h declares it; KINDS its argument kinds in parentheses, each
//     one of board, channel, selector, word, uword, text_in, text_in_or_null, bytes_in,
//     byte_count, result_words(N), block_record(H, H_USB), block_record_v1v2(H, H_USB),
//     data_record(H), roll_record, roll_record_v1v2, text_out, bytes_out, serial_reply,
//     serial_size, driver_count.
//
//   KALVESTA_COMMAND(NAME, BANNER, BANNER_TEXT, CHECK, CODE, CODE_CH2, TIMEOUT_MS, READER,
//                    WORDS, ZERO_WORDS, REPLY_ISA, REPLY_USB, REPLY_USB_JOV, PARAMS, CALL_ARGS)
//     every export that is one command row, as the table gives it: BANNER long_form,
//     short_form or own_text (BANNER_TEXT the text, else nullptr); CHECK none, channel or
//     selector; CODE_CH2 channel 2's code (0: none); READER the transport operation; WORDS
//     the caller's parameter words and ZERO_WORDS the words of 0 sent after them; REPLY_*
//     the reply's result or header words by card kind; CALL_ARGS what the export hands its
//     row: (board, channel or kNoChannel, the caller's memory or nullptr, the words).
//     KALVESTA_<FAMILY>_COMMAND (KALVESTA_MULTIMETER_COMMAND, ...) takes the rows of one
//     family; it is KALVESTA_COMMAND where it is not defined.
//
//   KALVESTA_SENDS(NAME, CLASS, CODE, TIMEOUT_MS)
//     every export that sends one command but is not a command row: its body is written by
//     hand, the command's facts come from here.
"""


def declared_parameters(row):
    if not row["kinds"]:
        return "(void)"
    return "(" + ", ".join(f"{KIND_TYPES[k]} {n}" for (k, _), n in zip(row["kinds"], row["parameter_names"])) + ")"


def kind_token(kind, sizes):
    if kind == "result_words" or kind == "data_record":
        return f"{kind}({sizes[0]})"
    if kind in ("block_record", "block_record_v1v2"):
        return f"{kind}({sizes[0]}, {sizes[-1]})"
    return kind


def call_arguments(row):
    """What run_command takes: the board, the channel, the caller's memory, the words."""
    named = dict(zip([k for k, _ in row["kinds"]], row["parameter_names"]))
    out = next((n for (k, _), n in zip(row["kinds"], row["parameter_names"])
                if k in ("result_words",) or k in RECORD_CONSTANTS), "nullptr")
    words = [f"static_cast<int32_t>({n})" if k == "selector" else n
             for (k, _), n in zip(row["kinds"], row["parameter_names"]) if k in ("word", "selector")]
    return "(" + ", ".join([named["board"], named.get("channel", "kNoChannel"), out, *words]) + ")"


def family_macro(family):
    return f"KALVESTA_{family.upper()}_COMMAND"


def make_xmacro(rows, _context):
    command_families = [f for f in FAMILIES if any(r.is_command_row for r in rows if r["family"] == f)]
    handlers = ["KALVESTA_EXPORT", "KALVESTA_COMMAND", "KALVESTA_SENDS", *map(family_macro, command_families)]
    out = [DEF_HEAD, "#ifndef KALVESTA_EXPORT", "#define KALVESTA_EXPORT(...)", "#endif",
           "#ifndef KALVESTA_COMMAND", "#define KALVESTA_COMMAND(...)", "#endif",
           "#ifndef KALVESTA_SENDS", "#define KALVESTA_SENDS(...)", "#endif"]
    for family in command_families:
        macro = family_macro(family)
        out += [f"#ifndef {macro}", f"#define {macro}(...) KALVESTA_COMMAND(__VA_ARGS__)", "#endif"]
    out.append("")
    for r in by_family(rows):
        params = declared_parameters(r)
        kinds = "(" + ", ".join(kind_token(k, s) for k, s in r["kinds"]) + ")"
        also = r["success_codes"][1] if len(r["success_codes"]) > 1 else -1
        out.append(f"KALVESTA_EXPORT({r.bare}, {r['ordinal']}, {r['family']}, {r['success_codes'][0]}, {also}, "
                   f"{params}, {kinds})")
        if r.is_command_row:
            codes = r.codes
            text = c_string(r["banner_text"]) if r["banner_text"] is not None else "nullptr"
            isa, usb, jov = r["reply"]
            out.append(f"{family_macro(r['family'])}({r.bare}, {r['banner_style']}, {text}, {r.check}, {codes[0]}, "
                       f"{codes[1] if len(codes) > 1 else 0}, {r['timeout_ms']}, {r['reader']}, {r.words}, "
                       f"{r.zero_words}, {isa}, {usb}, {jov}, {params}, {call_arguments(r)})")
        elif r["class"] != "-":
            out.append(f"KALVESTA_SENDS({r.bare}, {r['class']}, {r['code']}, {r['timeout_ms']})")
    out.append("")
    out += [f"#undef {m}" for m in handlers]
    return "\n".join(out) + "\n"


def make_header_check(rows, context):
    said = header.differences(rows, context.header)
    if said:
        raise TableError("include/kalvesta.h and the table differ:\n  " + "\n  ".join(said))
    out = [MADE, "// kalvesta.h declares every export with the types of its argument kinds and sizes every",
           "// result array as the table says. Compiling this file is the test.",
           '#include <type_traits>', '', '#include "kalvesta.h"', '']
    for r in rows:
        params = ", ".join(KIND_TYPES[k] for k, _ in r["kinds"]) or "void"
        out.append(f"static_assert(std::is_same_v<decltype(&{r['name']}), "
                   f"int32_t(KALVESTA_CALL*)({params})>, \"{r['name']}: declaration differs from the table\");")
        constant = r.size_constant()
        if constant:
            out.append(f"static_assert({constant[0]} == {constant[1]}, \"{constant[0]}\");")
        for kind, sizes in r["kinds"]:
            if kind in RECORD_CONSTANTS:
                record = KIND_TYPES[kind].rstrip("*")
                out.append(f"static_assert(sizeof({record}) == {RECORD_CONSTANTS[kind]}, \"{r['name']}: record size\");")
            if sizes and kind != "result_words":
                out.append(f"static_assert({max(sizes)} <= KALVESTA_RECORD_HEADER_WORDS, \"{r['name']}: header words\");")
            if kind in ("text_out", "bytes_out"):
                out.append(f"static_assert(KALVESTA_REPLY_BUFFER_BYTES > 0, \"{r['name']}: reply buffer size\");")
    return "\n".join(out) + "\n"


FACT_ARGUMENTS = {
    "board": "b.board", "channel": "b.channel", "selector": "b.selector",
    "word": "0", "uword": "0", "text_in": "b.text", "text_in_or_null": "b.text",
    "bytes_in": "b.bytes_in", "byte_count": "b.byte_count",
    "result_words": "b.words", "block_record": "&b.block",
    "block_record_v1v2": "&b.block", "data_record": "&b.data", "roll_record": "&b.roll",
    "roll_record_v1v2": "&b.roll_v1v2", "text_out": "b.text_out",
    "bytes_out": "b.bytes_out", "serial_reply": "&b.serial_reply",
    "serial_size": "&b.serial_size", "driver_count": "&b.driver_count"}


def make_facts(rows, _context):
    """One row per export: its facts, and a call of it with benign arguments."""
    out = [MADE, "// Included by tests/blackbox/export_table_facts_test.cpp, which defines TableFact and",
           "// CallBuffers.", "const TableFact kTableFacts[] = {"]
    for r in rows:
        args = [FACT_ARGUMENTS[kind] for kind, _ in r["kinds"]]
        call = f"[](CallBuffers& b) {{ (void)b; return {r['name']}({', '.join(args)}); }}"
        fields = [c_string(r[c]) for c in ("name", "class", "code", "timeout_ms", "data_size", "success")]
        out.append(f"    {{{', '.join(fields)}, {call}}},")
    out.append("};")
    return "\n".join(out) + "\n"


def make_cli_rows(rows, _context):
    out = [MADE, "// Each export's argument kinds and success codes as kalvesta-cli must know them.",
           "const TableRow kTableRows[] = {"]
    for r in rows:
        out.append(f"    {{{c_string(r['name'])}, {c_string(r['args'])}, {c_string(r['success'])}}},")
    out.append("};")
    return "\n".join(out) + "\n"


REPLY_FORMS = {"block_record": "block", "block_record_v1v2": "block_v1v2", "data_record": "data",
               "roll_record": "roll", "roll_record_v1v2": "roll_v1v2"}


def make_decode_rows(rows, _context):
    """The exports that send a command, as kalvesta-cli decode tells them from a recording."""
    out = [MADE, "// The command of each export that sends one, and the form of its reply, as kalvesta-cli",
           "// decode tells them apart.", "const DecodeRow kDecodeRows[] = {"]
    for r in rows:
        if r["class"] == "-":
            continue
        codes = r.codes
        form = next((REPLY_FORMS[k] for k, _ in r["kinds"] if k in REPLY_FORMS), "other")
        out.append(f"    {{{c_string(r['name'])}, {r['class']}, {codes[0]}, {codes[1] if len(codes) > 1 else -1}, "
                   f"{c_string(r['data_size'])}, ReplyForm::{form}}},")
    out.append("};")
    return "\n".join(out) + "\n"


def make_cli_help(rows, _context):
    out = [MADE, "// What `kalvesta-cli help NAME` tells of each export.",
           '#include "export_help.h"', "", "namespace kalvesta::cli {", "namespace {"]
    entries = []
    for r in rows:
        if r["kinds"]:
            out.append(f"constexpr std::string_view parameters{r['ordinal']}[] = "
                       f"{{{', '.join(map(c_string, r['parameter_names']))}}};")
            out.append(f"constexpr std::string_view meanings{r['ordinal']}[] = "
                       f"{{{', '.join(map(c_string, r['parameter_meanings']))}}};")
            span, meaning_span = f"parameters{r['ordinal']}", f"meanings{r['ordinal']}"
        else:
            span = meaning_span = "{}"
        fills = "" if r["fills"] == "-" else r["fills"]
        note = "" if r["note"] == "-" else r["note"]
        entries.append(f"    {{{c_string(r['name'])}, {span}, {c_string(fills)}, {meaning_span}, {c_string(note)}}},")
    out += ["constexpr ExportHelp rows[] = {"] + entries + ["};", "} // namespace", "",
            "std::span<const ExportHelp> export_help() { return rows; }", "", "} // namespace kalvesta::cli"]
    return "\n".join(out) + "\n"


register(Backend("xmacro", "the X-macro list of the exports (kalvesta_exports.def) every C++ user includes",
                 make_xmacro))
register(Backend("header-check", "C++ that checks kalvesta.h against the table (and the header's names, "
                 "meanings and notes, here)", make_header_check))
register(Backend("facts", "C++ rows for the black-box check of the library", make_facts))
register(Backend("cli-rows", "C++ rows for the check of kalvesta-cli's table", make_cli_rows))
register(Backend("decode-rows", "C++ rows by which kalvesta-cli decode names an exchange", make_decode_rows))
register(Backend("cli-help", "C++ rows of kalvesta-cli's help: parameter names, meanings, what is filled",
                 make_cli_help))
