#!/usr/bin/env python3
"""Makes what follows from the export table (src/exports.tsv).

    gen-exports.py TABLE def OUT          the export definition of Kalvesta.dll
    gen-exports.py TABLE map OUT          the Linux symbol list (a version script)
    gen-exports.py TABLE header-check OUT C++ that checks kalvesta.h against the table
    gen-exports.py TABLE facts OUT        C++ rows for the black-box check of the library
    gen-exports.py TABLE cli-rows OUT     C++ rows for the check of kalvesta-cli's table
    gen-exports.py TABLE decode-rows OUT  C++ rows by which kalvesta-cli decode names an exchange
    gen-exports.py TABLE cli-help OUT     C++ rows of kalvesta-cli's help: each export's
                                          parameter names (from include/kalvesta.h beside
                                          the table's src/) and what it fills
    gen-exports.py TABLE reference DIR    the pages of the C API reference (reStructuredText for
                                          Sphinx's C domain, from the table and include/kalvesta.h):
                                          DIR/types.rst, DIR/exports.rst and a page a family
    gen-exports.py TABLE guide GUIDE [--write]
                                          the reference table between the markers of the
                                          host guide: checks it, or rewrites it with --write

An output file is only rewritten when its content changes, so that what depends on it is
not rebuilt for nothing.
"""
import re
import sys
from pathlib import Path

COLUMNS = ["name", "ordinal", "family", "class", "code", "timeout_ms", "data_size", "args",
           "success", "same_entry_as", "fills"]

# The C type of each argument kind, as kalvesta.h declares it.
KIND_TYPES = {
    "board": "uint32_t", "channel": "int32_t", "selector": "uint32_t", "word": "int32_t",
    "uword": "uint32_t", "text_in": "const char*", "text_in_or_null": "const char*",
    "bytes_in": "const uint8_t*", "byte_count": "uint32_t", "result_words": "int32_t*",
    "block_record": "KalvestaBlockRecord*", "block_record_v1v2": "KalvestaBlockRecord*",
    "data_record": "KalvestaDataRecord*", "roll_record": "KalvestaRollRecord*",
    "roll_record_v1v2": "KalvestaRollRecordV1V2*", "text_out": "char*", "bytes_out": "uint8_t*",
    "serial_reply": "uint8_t**", "serial_size": "uint32_t*", "driver_count": "uint32_t*",
}
# The kalvesta.h constant that sizes each record kind.
RECORD_CONSTANTS = {"block_record": "KALVESTA_BLOCK_RECORD_BYTES", "block_record_v1v2": "KALVESTA_BLOCK_RECORD_BYTES",
                    "data_record": "KALVESTA_DATA_RECORD_BYTES", "roll_record": "KALVESTA_ROLL_RECORD_BYTES",
                    "roll_record_v1v2": "KALVESTA_ROLL_RECORD_V1V2_BYTES"}
# How many numbers a kind takes after its name (at least, at most).
KIND_SIZES = {"result_words": (1, 1), "block_record": (1, 2), "block_record_v1v2": (1, 2),
              "data_record": (1, 1)}
FAMILIES = {
    "lifecycle": "Board lifecycle",
    "multimeter": "Multimeter, transducer, thermistor, thermocouple",
    "oscilloscope": "Oscilloscope",
    "rolling": "Rolling acquisition",
    "calibration": "Calibration and offsets",
    "board_control": "Board control",
    "auxiliary": "Auxiliary measurements",
    "maintenance": "Firmware information, EEPROM, RAM self-test, downloads",
    "serial": "Serial pass-through",
}
GUIDE_BEGIN = "<!-- export-table:begin (made by scripts/gen-exports.py from src/exports.tsv) -->"
GUIDE_END = "<!-- export-table:end -->"


class TableError(Exception):
    pass


def parse_kind(text):
    name, *sizes = text.split(":")
    if name not in KIND_TYPES:
        raise TableError(f"unknown argument kind '{text}'")
    low, high = KIND_SIZES.get(name, (0, 0))
    if not low <= len(sizes) <= high or not all(s.isdigit() and int(s) > 0 for s in sizes):
        raise TableError(f"argument kind '{text}' takes {low} to {high} sizes")
    return name, [int(s) for s in sizes]


def read_table(path):
    rows = []
    header = None
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if header is None:
            if fields != COLUMNS:
                raise TableError(f"{path}:{number}: the header must name {COLUMNS}")
            header = fields
            continue
        if len(fields) != len(COLUMNS):
            raise TableError(f"{path}:{number}: {len(fields)} fields, {len(COLUMNS)} expected")
        row = dict(zip(COLUMNS, fields))
        try:
            row["ordinal"] = int(row["ordinal"])
            row["kinds"] = [] if row["args"] == "-" else [parse_kind(k) for k in row["args"].split()]
            row["success_codes"] = [int(c) for c in row["success"].split()]
            if row["family"] not in FAMILIES:
                raise TableError(f"unknown family '{row['family']}'")
        except (TableError, ValueError) as error:
            raise TableError(f"{path}:{number}: {row['name']}: {error}") from None
        rows.append(row)
    check_table(rows)
    return rows


def check_table(rows):
    names = [r["name"] for r in rows]
    if names != sorted(names) or len(set(names)) != len(names):
        raise TableError("rows must be unique and in the ASCII order of their names")
    if [r["ordinal"] for r in rows] != list(range(1, len(rows) + 1)):
        raise TableError("ordinals must run 1, 2, ... in the order of the rows")
    for r in rows:
        target = r["same_entry_as"]
        if target != "-" and (target not in names or target == r["name"]):
            raise TableError(f"{r['name']}: same_entry_as names no other export")
        channel = any(k == "channel" for k, _ in r["kinds"])
        if channel != ("/" in r["code"]):
            raise TableError(f"{r['name']}: two codes exactly when the export takes a channel")


def bare(name):
    return name.lstrip("_")


def size_constant(row):
    """The kalvesta.h constant that sizes the row's result array, with its value."""
    for kind, sizes in row["kinds"]:
        if kind == "result_words":
            return f"KALVESTA_{bare(row['name'])}_WORDS", sizes[0]
    return None


def make_def(rows):
    lines = ["; Made by scripts/gen-exports.py from src/exports.tsv: edit the table, not this file.",
             "LIBRARY Kalvesta.dll", "EXPORTS"]
    for r in rows:
        alias = f" = {r['same_entry_as']}" if r["same_entry_as"] != "-" else ""
        lines.append(f"    {r['name']}{alias} @{r['ordinal']}")
    return "\n".join(lines) + "\n"


def make_map(rows):
    symbols = "".join(f"    {r['name']};\n" for r in rows)
    return ("/* Made by scripts/gen-exports.py from src/exports.tsv. */\n"
            "{\n  global:\n" + symbols + "  local:\n    *;\n};\n")


def make_header_check(rows):
    out = ["// Made by scripts/gen-exports.py from src/exports.tsv: kalvesta.h declares every",
           "// export with the types of its argument kinds and sizes every result array as the",
           "// table says. Compiling this file is the test.",
           '#include <type_traits>', '', '#include "kalvesta.h"', '']
    for r in rows:
        params = ", ".join(KIND_TYPES[k] for k, _ in r["kinds"]) or "void"
        out.append(f"static_assert(std::is_same_v<decltype(&{r['name']}), "
                   f"int32_t(KALVESTA_CALL*)({params})>, \"{r['name']}: declaration differs from the table\");")
        constant = size_constant(r)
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


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def make_facts(rows):
    """One row per export: its facts, and a call of it with benign arguments."""
    out = ["// Made by scripts/gen-exports.py from src/exports.tsv. Included by",
           "// tests/blackbox/export_table_facts_test.cpp, which defines TableFact and CallBuffers.",
           "const TableFact kTableFacts[] = {"]
    for r in rows:
        args = []
        for kind, _ in r["kinds"]:
            args.append({
                "board": "b.board", "channel": "b.channel", "selector": "b.selector",
                "word": "0", "uword": "0", "text_in": "b.text", "text_in_or_null": "b.text",
                "bytes_in": "b.bytes_in", "byte_count": "b.byte_count",
                "result_words": "b.words", "block_record": "&b.block",
                "block_record_v1v2": "&b.block", "data_record": "&b.data", "roll_record": "&b.roll",
                "roll_record_v1v2": "&b.roll_v1v2", "text_out": "b.text_out",
                "bytes_out": "b.bytes_out", "serial_reply": "&b.serial_reply",
                "serial_size": "&b.serial_size", "driver_count": "&b.driver_count"}[kind])
        call = f"[](CallBuffers& b) {{ (void)b; return {r['name']}({', '.join(args)}); }}"
        fields = [c_string(r[c]) for c in ("name", "class", "code", "timeout_ms", "data_size", "success")]
        out.append(f"    {{{', '.join(fields)}, {call}}},")
    out.append("};")
    return "\n".join(out) + "\n"


def make_cli_rows(rows):
    out = ["// Made by scripts/gen-exports.py from src/exports.tsv: each export's argument kinds",
           "// and success codes as kalvesta-cli must know them.",
           "const TableRow kTableRows[] = {"]
    for r in rows:
        out.append(f"    {{{c_string(r['name'])}, {c_string(r['args'])}, {c_string(r['success'])}}},")
    out.append("};")
    return "\n".join(out) + "\n"


REPLY_FORMS = {"block_record": "block", "block_record_v1v2": "block_v1v2", "data_record": "data",
               "roll_record": "roll", "roll_record_v1v2": "roll_v1v2"}


def make_decode_rows(rows):
    """The exports that send a command, as kalvesta-cli decode tells them from a recording."""
    out = ["// Made by scripts/gen-exports.py from src/exports.tsv: the command of each export that",
           "// sends one, and the form of its reply, as kalvesta-cli decode tells them apart.",
           "const DecodeRow kDecodeRows[] = {"]
    for r in rows:
        if r["class"] == "-":
            continue
        codes = [int(c) for c in r["code"].split("/")]
        form = next((REPLY_FORMS[k] for k, _ in r["kinds"] if k in REPLY_FORMS), "other")
        out.append(f"    {{{c_string(r['name'])}, {r['class']}, {codes[0]}, {codes[1] if len(codes) > 1 else -1}, "
                   f"{c_string(r['data_size'])}, ReplyForm::{form}}},")
    out.append("};")
    return "\n".join(out) + "\n"


def header_parameters(header):
    """Each export's parameter names, in order, as kalvesta.h declares them."""
    text = re.sub(r"/\*.*?\*/", "", Path(header).read_text(encoding="utf-8"), flags=re.S)
    names = {}
    for name, params in re.findall(r"KALVESTA_CALL\s+(_\w+)\s*\(([^)]*)\)\s*;", text):
        params = params.strip()
        names[name] = [] if params in ("", "void") else [re.findall(r"\w+", p)[-1] for p in params.split(",")]
    return names


def header_meanings(header):
    """What kalvesta.h says of each export and its parameters: {name: (note, [meaning per
    parameter])}. A parameter's meaning is the comment after it (/* 9 words */) and the
    "name: meaning." its section's heading comment gives (p1..pN for every pN); the note is
    the comment right above the declaration."""
    text = Path(header).read_text(encoding="utf-8")
    section = {}
    note = ""
    meanings = {}
    for chunk in re.finditer(r"/\*(.*?)\*/|KALVESTA_CALL\s+(_\w+)\s*\(((?:[^()]|/\*.*?\*/)*)\)\s*;|\n\s*\n", text, re.S):
        comment, name, params = chunk.groups()
        if comment is not None:
            words = " ".join(line.strip().lstrip("*").strip() for line in comment.splitlines()).strip()
            if words.startswith("----"):
                heading = re.sub(r"^-+[^-]*-+\s*", "", words)
                section = {}
                for key, meaning in re.findall(r"(\b[a-z]\w*(?:\.\.\w+)?): ([^.]*)\.", heading):
                    section[key] = meaning.strip()
                note = ""
            else:
                note = words
            continue
        if name is None:
            note = ""  # a blank line ends what a comment is about
            continue
        per_parameter = []
        for param in [p for p in params.split(",") if p.strip() not in ("", "void")]:
            inline = re.search(r"/\*(.*?)\*/", param)
            pname = re.findall(r"\w+", re.sub(r"/\*.*?\*/", "", param))[-1]
            general = section.get(pname) or (section.get("p1..pN") if re.fullmatch(r"p\d+", pname) else None)
            parts = [part for part in (general, inline.group(1).strip() if inline else None) if part]
            per_parameter.append("; ".join(parts))
        meanings[name] = (note, per_parameter)
        note = ""
    return meanings


def make_cli_help(rows, header):
    parameters = header_parameters(header)
    meanings = header_meanings(header)
    out = ["// Made by scripts/gen-exports.py from src/exports.tsv and include/kalvesta.h: what",
           "// `kalvesta-cli help NAME` tells of each export.",
           '#include "export_help.h"', "", "namespace kalvesta::cli {", "namespace {"]
    entries = []
    for r in rows:
        names = parameters.get(r["name"])
        if names is None or len(names) != len(r["kinds"]):
            raise TableError(f"{r['name']}: kalvesta.h declares no parameter list of {len(r['kinds'])} names")
        note, meaning = meanings[r["name"]]
        if names:
            out.append(f"constexpr std::string_view parameters{r['ordinal']}[] = {{{', '.join(map(c_string, names))}}};")
            out.append(f"constexpr std::string_view meanings{r['ordinal']}[] = {{{', '.join(map(c_string, meaning))}}};")
            span = f"parameters{r['ordinal']}"
            meaning_span = f"meanings{r['ordinal']}"
        else:
            span = meaning_span = "{}"
        fills = "" if r["fills"] == "-" else r["fills"]
        entries.append(f"    {{{c_string(r['name'])}, {span}, {c_string(fills)}, {meaning_span}, {c_string(note)}}},")
    out += ["constexpr ExportHelp rows[] = {"] + entries + ["};", "} // namespace", "",
            "std::span<const ExportHelp> export_help() { return rows; }", "", "} // namespace kalvesta::cli"]
    return "\n".join(out) + "\n"


def make_guide_table(rows):
    out = [GUIDE_BEGIN, ""]
    for family, title in FAMILIES.items():
        members = [r for r in rows if r["family"] == family]
        out += [f"**{title}**", "",
                "| Export | Ordinal | Arguments | Class | Code | Timeout (ms) | Fills | Success |",
                "|---|---|---|---|---|---|---|---|"]
        for r in members:
            args = ", ".join(f"`{k}`" + (":" + ":".join(map(str, s)) if s else "") for k, s in r["kinds"]) or "none"
            fills = r["fills"]
            constant = size_constant(r)
            if constant:
                fills += f" (`{constant[0]}`)"
            name = f"`{r['name']}`" + (f" (same entry as `{r['same_entry_as']}`)" if r["same_entry_as"] != "-" else "")
            out.append(f"| {name} | {r['ordinal']} | {args} | {r['class']} | {r['code']} | "
                       f"{r['timeout_ms']} | {fills} | {', '.join(r['success'].split())} |")
        out.append("")
    out.append(GUIDE_END)
    return "\n".join(out)


def guide(rows, path, write):
    text = Path(path).read_text(encoding="utf-8")
    begin, end = text.find(GUIDE_BEGIN), text.find(GUIDE_END)
    if begin < 0 or end < begin:
        raise TableError(f"{path}: the export-table markers are missing")
    updated = text[:begin] + make_guide_table(rows) + text[end + len(GUIDE_END):]
    if updated == text:
        return 0
    if write:
        Path(path).write_text(updated, encoding="utf-8")
        return 0
    print(f"{path}: the export reference differs from src/exports.tsv; "
          f"run scripts/gen-exports.py src/exports.tsv guide {path} --write", file=sys.stderr)
    return 1


# ---- The C API reference -------------------------------------------------------------
# Pages for Sphinx's C domain: each export's declaration, its parameters with what kalvesta.h
# and the table's argument kinds say of them, what it fills, its command and its result codes;
# and the header's result codes, sizes and record layouts.

def kind_meanings(path):
    """What the table's header comment says of each argument kind, its C type left out."""
    meanings = {}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        m = re.match(r"#\s{10,}(\w+)(?::\S+)?\s{2,}(\S.*)$", line)
        if m and m[1] in KIND_TYPES:
            text = m[2]
            c_type = KIND_TYPES[m[1]]
            for prefix in (c_type + ", ", c_type + " ", c_type):
                if text.startswith(prefix):
                    text = text[len(prefix):]
                    break
            meanings[m[1]] = text
    return meanings


def rst_text(text):
    """Header prose as reStructuredText: a name with a leading or trailing underscore (an
    export, a C name) must not read as a reference."""
    return re.sub(r"(?<![\w`])(\*\w*|_\w+|\w+_)(?![\w`])", lambda m: "``" + m[1] + "``", text)


def sentence(text):
    return text if text.endswith((".", ":", ")")) and not text.endswith("..") else text.rstrip(".") + "."


def header_items(header):
    """The header's constants and records: (kind, name, value or members, comment), in order.
    kind: "enum" (an enumerator), "define" or "struct" (members as (type, name, size))."""
    text = Path(header).read_text(encoding="utf-8")
    items = []
    comment = ""
    pattern = (r"/\*(?P<comment>.*?)\*/"
               r"|enum\s*\{(?P<enum>[^}]*)\}\s*;"
               r"|#define\s+(?P<define>KALVESTA_[A-Z0-9_]+)[ \t]+(?P<value>[0-9]+)[ \t]*(?:/\*(?P<note>.*?)\*/)?"
               r"|typedef\s+struct\s+(?P<struct>\w+)\s*\{(?P<members>[^}]*)\}\s*\w+\s*;"
               r"|\n\s*\n")
    for m in re.finditer(pattern, text, re.S):
        if m["comment"] is not None:
            words = " ".join(line.strip().lstrip("*").strip() for line in m["comment"].splitlines()).strip()
            # "---- Sizes a host allocates by ---- No export ..." reads "Sizes ... by: no export ...".
            comment = re.sub(r"^-+\s*([^-]*?)\s*-+\s*(\w?)", lambda h: f"{h[1]}: {h[2].lower()}", words).rstrip(": ")
        elif m["enum"] is not None:
            for value in re.finditer(r"(KALVESTA_\w+)\s*=\s*(\d+)\s*,?\s*(?:/\*(.*?)\*/)?", m["enum"], re.S):
                items.append(("enum", value[1], value[2], (value[3] or "").strip(), comment))
            comment = ""
        elif m["define"] is not None:
            items.append(("define", m["define"], m["value"], (m["note"] or "").strip(), comment))
        elif m["struct"] is not None:
            members = re.findall(r"(\w+)\s+(\w+)\[([^\]]+)\]\s*;", m["members"])
            items.append(("struct", m["struct"], members, "", comment))
            comment = ""
        else:
            comment = ""
    return items


def make_reference_types(header):
    out = ["Result codes, sizes and records", "===============================", "",
           "Every export returns an ``int32_t`` result code: :c:enumerator:`KALVESTA_OK`, one of the "
           "library's own codes below, or the board's status passed through unchanged. The success "
           "codes of each export are listed with it.", ""]
    sections = {"enum": [], "define": [], "struct": []}
    for item in header_items(header):
        sections[item[0]].append(item)
    out += ["Result codes and channels", "-------------------------", ""]
    group = None
    for _, name, value, note, comment in sections["enum"]:
        if comment != group and comment:
            out += [sentence(rst_text(comment)), ""]
        group = comment
        out += [f".. c:enumerator:: {name} = {value}", ""]
        if note:
            out += ["   " + rst_text(note[0].upper() + note[1:]) + ".", ""]
    out += ["Sizes", "-----", ""]
    group = None
    for _, name, value, note, comment in sections["define"]:
        if comment != group and comment:
            out += [sentence(rst_text(comment)), ""]
        group = comment
        out += [f".. c:macro:: {name}", "", f"   ``{value}``" + (f": {sentence(rst_text(note))}" if note else ""), ""]
    out += ["Records", "-------", "",
            "Packed, without padding: the header checks each record's size.", ""]
    values = {name: int(value) for kind, name, value, _, _ in sections["define"]}
    for _, name, members, _, comment in sections["struct"]:
        out += [f".. c:struct:: {name}", ""]
        if comment:
            out += ["   " + sentence(rst_text(comment)), ""]
        offset = 0
        layout = []
        for c_type, member, size in members:
            arithmetic = re.sub(r"[A-Z_][A-Z0-9_]*", lambda m: str(values[m[0]]), size)
            if not re.fullmatch(r"[0-9 */+-]+", arithmetic):
                raise TableError(f"kalvesta.h: {name}.{member}: a size of constants and numbers, not '{size}'")
            count = eval(arithmetic, {"__builtins__": {}})  # digits and operators only
            length = int(count) * ELEMENT_BYTES[c_type]
            out += [f"   .. c:member:: {c_type} {member}[{size}]", "",
                    f"      Bytes {offset} to {offset + length - 1}: {int(count)} of {ELEMENT_BYTES[c_type]} "
                    f"byte{'s' if ELEMENT_BYTES[c_type] > 1 else ''}.", ""]
            offset += length
        out += [f"   {offset} bytes in all.", ""]
    return "\n".join(out) + "\n"


ELEMENT_BYTES = {"int32_t": 4, "int16_t": 2, "uint8_t": 1}


def make_reference_family(rows, family, header, kinds):
    parameters = header_parameters(header)
    meanings = header_meanings(header)
    title = FAMILIES[family]
    out = [title, "=" * len(title), ""]
    for r in [r for r in rows if r["family"] == family]:
        names = parameters.get(r["name"])
        if names is None or len(names) != len(r["kinds"]):
            raise TableError(f"{r['name']}: kalvesta.h declares no parameter list of {len(r['kinds'])} names")
        note, per_parameter = meanings[r["name"]]
        params = ", ".join(f"{KIND_TYPES[k]} {n}" for (k, _), n in zip(r["kinds"], names)) or "void"
        out += [f".. c:function:: int32_t {r['name']}({params})", ""]
        if note:
            out += ["   " + rst_text(note), ""]
        for (kind, sizes), name, meaning in zip(r["kinds"], names, per_parameter):
            said = meaning or kinds.get(kind, "")
            if kind in ("block_record", "block_record_v1v2", "data_record", "roll_record", "roll_record_v1v2"):
                said += (", " if said else "") + f"a :c:struct:`{KIND_TYPES[kind].rstrip('*')}`"
            out.append(f"   :param {name}: {rst_text(said)}")
        codes = r["success_codes"]
        success = " or ".join(f":c:enumerator:`KALVESTA_OK`" if c == 0 else f"{c}" for c in codes)
        returns = f"{success} when the call did what was asked"
        if any(k in ("channel", "selector") for k, _ in r["kinds"]):
            returns += "; :c:enumerator:`KALVESTA_BAD_ARGUMENT` for a channel or selector out of range, nothing sent"
        out += [f"   :returns: {returns}; else a failure code (:doc:`/types`).", ""]
        facts = [("Ordinal", str(r["ordinal"]) + (f", the entry of :c:func:`{r['same_entry_as']}`"
                                               if r["same_entry_as"] != "-" else ""))]
        if r["class"] != "-":
            code = r["code"].replace("/", " (channel 1), ") + (" (channel 2)" if "/" in r["code"] else "")
            facts.append(("Command", f"class {r['class']}, code {code}"))
            facts.append(("Timeout", f"{r['timeout_ms']} ms"))
            facts.append(("Parameter bytes", {"count": "the byte count argument", "count+2": "the byte count and 2",
                                              "text+1": "the text with its NUL (0 for a null text)"}.get(
                                                  r["data_size"], r["data_size"])))
        else:
            facts.append(("Command", "none: a step of the board's lifecycle"))
        if r["fills"] != "-":
            fills = rst_text(r["fills"])
            constant = size_constant(r)
            if constant:
                fills += f" (:c:macro:`{constant[0]}`)"
            facts.append(("Fills", fills))
        facts.append(("Success", ", ".join(r["success"].split())))
        out += ["   .. list-table::", "      :widths: 1 4", ""]
        for label, value in facts:
            out += [f"      * - {label}", f"        - {value}"]
        out.append("")
    return "\n".join(out) + "\n"


def make_reference(rows, table, header, directory):
    kinds = kind_meanings(table)
    directory = Path(directory)
    write_if_changed(directory / "types.rst", make_reference_types(header))
    index = ["Exports", "=======", "",
             "Every export of the library by family, with the command it sends. The parameter names are "
             "those of ``kalvesta.h``.", "", ".. toctree::", "   :maxdepth: 1", ""]
    for family in FAMILIES:
        write_if_changed(directory / "exports" / f"{family}.rst", make_reference_family(rows, family, header, kinds))
        index.append(f"   exports/{family}")
    write_if_changed(directory / "exports.rst", "\n".join(index) + "\n")


def write_if_changed(path, content):
    path = Path(path)
    if not path.exists() or path.read_text(encoding="utf-8") != content:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(content, encoding="utf-8")


MAKERS = {"def": make_def, "map": make_map, "header-check": make_header_check,
          "facts": make_facts, "cli-rows": make_cli_rows, "decode-rows": make_decode_rows}


def main(argv):
    if len(argv) < 4 or (argv[2] not in MAKERS and argv[2] not in ("guide", "cli-help", "reference")):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        rows = read_table(argv[1])
        if argv[2] == "guide":
            return guide(rows, argv[3], "--write" in argv[4:])
        header = Path(argv[1]).resolve().parent.parent / "include" / "kalvesta.h"
        if argv[2] == "cli-help":
            write_if_changed(argv[3], make_cli_help(rows, header))
            return 0
        if argv[2] == "reference":
            make_reference(rows, argv[1], header, argv[3])
            return 0
        write_if_changed(argv[3], MAKERS[argv[2]](rows))
    except TableError as error:
        print(f"gen-exports: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
