#!/usr/bin/env python3
"""Makes the bindings' export declarations from the export table and kalvesta.h.

usage: generate.py [--check] SOURCE_DIR

Writes bindings/python/kalvesta/_exports.py and _header.py and the P/Invoke block of
bindings/dotnet/Kalvesta.cs (between its "generated" marker lines). With --check it writes
nothing and fails, with a diff, when either file differs from what the table gives: the
build's test runs it so that a changed row cannot be forgotten in a binding.
"""
import difflib
import pathlib
import re
import sys

TABLE = "src/exports.tsv"
HEADER = "include/kalvesta.h"
PYTHON_OUT = "bindings/python/kalvesta/_exports.py"
PYTHON_HEADER_OUT = "bindings/python/kalvesta/_header.py"
DOTNET_OUT = "bindings/dotnet/Kalvesta.cs"
DOTNET_BEGIN = "    // ---- generated from src/exports.tsv by bindings/generate.py: do not edit ----"
DOTNET_END = "    // ---- end of generated declarations ----"

# Kinds the host gives (in this order, after the board); the rest the binding provides.
TYPED_KINDS = ("channel", "selector", "word", "uword", "text_in", "text_in_or_null", "bytes_in")
KNOWN_KINDS = {"board", "byte_count", "result_words", "block_record", "block_record_v1v2",
               "data_record", "roll_record", "roll_record_v1v2", "text_out", "bytes_out",
               "serial_reply", "serial_size", "driver_count", *TYPED_KINDS}


class TableError(Exception):
    pass


def read_table(path):
    """The rows of the export table as dicts, the argument kinds parsed."""
    lines = [line for line in path.read_text().splitlines() if line.strip() and not line.startswith("#")]
    if not lines:
        raise TableError(f"{path}: no header line")
    columns = lines[0].split("\t")
    needed = {"name", "ordinal", "args", "success", "fills"}
    if not needed <= set(columns):
        raise TableError(f"{path}: the header line lacks {sorted(needed - set(columns))}")
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(columns):
            raise TableError(f"{path}: row {number} has {len(cells)} cells, not {len(columns)}")
        row = dict(zip(columns, cells))
        row["ordinal"] = int(row["ordinal"])
        row["args"] = [parse_kind(a, row["name"]) for a in row["args"].split()] if row["args"] != "-" else []
        row["success"] = tuple(int(c) for c in row["success"].split())
        rows.append(row)
    return rows


def parse_kind(text, name):
    """One argument kind: (kind, header words or words, header words on USB)."""
    kind, *sizes = text.split(":")
    if kind not in KNOWN_KINDS:
        raise TableError(f"{name}: unknown argument kind {kind!r}")
    sizes = [int(s) for s in sizes]
    size = sizes[0] if sizes else 0
    size_usb = sizes[1] if len(sizes) > 1 else size
    if kind == "result_words" and size <= 0:
        raise TableError(f"{name}: result_words needs its word count")
    return (kind, size, size_usb)


def header_constants(path):
    """Every numeric '#define KALVESTA_...' of the header, for the sizes a binding allocates by."""
    pattern = re.compile(r"^#define\s+(KALVESTA_[A-Z0-9_]+)\s+\(?(\d+)[uU]?\)?\s*(?:/\*.*)?$")
    constants = {}
    for line in path.read_text().splitlines():
        match = pattern.match(line.strip())
        if match:
            constants[match[1]] = int(match[2])
    return constants


def result_meanings(path):
    """The library's own result codes of the header's enum, each with its comment."""
    pattern = re.compile(r"^(KALVESTA_[A-Z_]+)\s*=\s*(\d+),?\s*/\*\s*(.*?)\s*\*/$")
    meanings = {}
    for line in path.read_text().splitlines():
        match = pattern.match(line.strip())
        if match:
            meanings[int(match[2])] = match[3]
    if not meanings:
        raise TableError(f"{path}: no commented result codes")
    return meanings


def method_name(export):
    """The binding's name of an export: its name without the leading underscore."""
    return export[1:] if export.startswith("_") else export


def parameter_names(args):
    """The host's parameters as (name, kind): board, channel, selector, text, data, p1..pN."""
    names = []
    numbered = 0
    for kind, _, _ in args:
        if kind in ("word", "uword"):
            numbered += 1
            names.append((f"p{numbered}", kind))
        elif kind in ("board", "channel", "selector"):
            names.append((kind, kind))
        elif kind in ("text_in", "text_in_or_null"):
            names.append(("text", kind))
        elif kind == "bytes_in":
            names.append(("data", kind))
    return names


# ---- Python ---------------------------------------------------------------------------

PYTHON_HEAD = '''"""The exports of the library, one row and one typed method each.

Generated from src/exports.tsv by bindings/generate.py: do not edit. A test fails when this
file differs from what the table gives.
"""
from typing import Optional

from ._calls import Arg, Outcome, Row

ROWS = {
'''

PYTHON_HEADER_HEAD = '''"""The numeric constants of kalvesta.h: the sizes the binding allocates by.

Generated from include/kalvesta.h by bindings/generate.py: do not edit.
"""

HEADER_CONSTANTS = {
'''


def python_arg(kind, size, size_usb):
    if size_usb != size:
        return f"Arg({kind!r}, {size}, {size_usb})"
    return f"Arg({kind!r}, {size})" if size else f"Arg({kind!r})"


def python_row(row):
    args = ", ".join(python_arg(*arg) for arg in row["args"])
    if len(row["args"]) == 1:
        args += ","
    return (f"    {row['name']!r}: Row(\n"
            f"        {row['name']!r}, {row['ordinal']}, ({args}),\n"
            f"        {row['success']!r}, {row['fills']!r}),\n")


def python_method(row):
    params = parameter_names(row["args"])
    annotated = "".join(f", {name}{python_annotation(kind)}" for name, kind in params)
    passed = "".join(f", {name}" for name, _ in params)
    success = " or ".join(str(c) for c in row["success"])
    fills = row["fills"] if row["fills"] != "-" else "nothing"
    return (f"    def {method_name(row['name'])}(self{annotated}) -> Outcome:\n"
            f"        \"\"\"{row['name']} (ordinal {row['ordinal']}): fills {fills}; succeeds with {success}.\"\"\"\n"
            f"        return self._call(ROWS[{row['name']!r}]{passed})\n")


def python_annotation(kind):
    return {"text_in": ": str", "text_in_or_null": ": Optional[str]", "bytes_in": ": bytes"}.get(kind, ": int")


def python_header_source(constants):
    lines = [PYTHON_HEADER_HEAD]
    lines += [f"    {name!r}: {value},\n" for name, value in sorted(constants.items())]
    lines.append("}\n")
    return "".join(lines)


def python_source(rows):
    out = [PYTHON_HEAD]
    out += [python_row(row) for row in rows]
    out.append("}\n\n\n")
    out.append("class Exports:\n")
    out.append('    """One method per export; the host passes the board and the values it chooses,\n'
               '    the binding allocates what the export fills and returns it in an Outcome."""\n\n')
    out.append("\n".join(python_method(row) for row in rows))
    return "".join(out)


# ---- .NET -----------------------------------------------------------------------------

DOTNET_TYPES = {
    "board": "uint board",
    "channel": "int channel",
    "selector": "uint selector",
    "uword": "uint {p}",
    "word": "int {p}",
    "text_in": "[MarshalAs(UnmanagedType.LPStr)] string text",
    "text_in_or_null": "[MarshalAs(UnmanagedType.LPStr)] string text",
    "bytes_in": "[In] byte[] data",
    "byte_count": "uint count",
    "result_words": "[Out] int[] result",
    "block_record": "ref KalvestaBlockRecord record",
    "block_record_v1v2": "ref KalvestaBlockRecord record",
    "data_record": "ref KalvestaDataRecord record",
    "roll_record": "ref KalvestaRollRecord record",
    "roll_record_v1v2": "ref KalvestaRollRecordV1V2 record",
    "text_out": "[Out] byte[] text",
    "bytes_out": "[Out] byte[] buffer",
    "serial_reply": "out IntPtr reply",
    "serial_size": "out uint size",
    "driver_count": "out uint driverCount",
}


# Every export is a public method of Native over a raw declaration in Native.Raw. The kinds
# the raw declaration cannot take safely as the host gives them are checked or converted
# there: texts travel as Latin-1 bytes, a byte count must not exceed its array, and an array,
# record or buffer the export writes into must hold what it writes (the library is told no
# size).
DOTNET_RAW_TYPES = {
    "text_in": "[In] byte[] text",
    "text_in_or_null": "[In] byte[] text",
}
RECORD_KINDS = ("block_record", "block_record_v1v2", "data_record", "roll_record", "roll_record_v1v2")
# Rows whose call is written by hand in Kalvesta.cs: the expression the method returns, and
# what its summary says of the checks.
DOTNET_HAND_WRITTEN = {
    # The EEPROM read writes the bytes asked for, unless the board sends more: see EepromRead.
    "_READ_EEPROM": ("EepromRead(board, buffer, p1, p2)",
                     "a buffer shorter than the length asked for is refused (ArgumentException)"),
    # The start keeps its card kind, and names it to the virtual board first: see AppliStart.
    "_APPLI_START": ("AppliStart(board, text)", "the text goes as Latin-1"),
}


def dotnet_parameter_list(args, types):
    """(declaration, name) of each parameter, words numbered p1, p2, ..."""
    params = []
    numbered = 0
    for kind, _, _ in args:
        text = types.get(kind, DOTNET_TYPES[kind])
        if kind in ("word", "uword"):
            numbered += 1
            text = text.format(p=f"p{numbered}")
        params.append((text, text.split()[-1]))
    return params


def dotnet_parameters(args, types=DOTNET_TYPES):
    return ", ".join(text for text, _ in dotnet_parameter_list(args, types))


def dotnet_argument(kind, size, name):
    if kind in ("text_in", "text_in_or_null"):
        return f"TextBytes({name})"
    if kind == "bytes_in":
        return f"Within({name}, count)"
    if kind == "result_words":
        return f"Words({name}, {size})"
    if kind in ("text_out", "bytes_out"):
        return f"ReplyBuffer({name})"
    return passed_as(dotnet_parameter_list([(kind, size, size)], DOTNET_TYPES)[0][0], name)


def passed_as(declaration, name):
    """How a parameter is passed on: with its ref or out."""
    modifier = declaration.split()[0]
    return f"{modifier} {name}" if modifier in ("ref", "out") else name


def dotnet_summary(row, indent, checks=()):
    tail = "".join(f"; {check}" for check in checks)
    return (f"{indent}/// <summary>{row['name']} (ordinal {row['ordinal']}): fills "
            f"{row['fills'] if row['fills'] != '-' else 'nothing'}; succeeds with "
            f"{' or '.join(str(c) for c in row['success'])}{tail}.</summary>")


def dotnet_declaration(row):
    """The raw declaration of a row, in Native.Raw."""
    name = row["name"]
    params = dotnet_parameters(row["args"], dict(DOTNET_TYPES, **DOTNET_RAW_TYPES))
    return "\n".join([
        dotnet_summary(row, "        "),
        f"        [DllImport(Library, EntryPoint = \"{name}\", CallingConvention = CallingConvention.Cdecl)]",
        f"        internal static extern int {method_name(name)}({params});"])


def dotnet_forwarder(row):
    """The call of a raw declaration from a method of its own, in Native.Late."""
    params = dotnet_parameter_list(row["args"], dict(DOTNET_TYPES, **DOTNET_RAW_TYPES))
    declared = ", ".join(text for text, _ in params)
    passed = ", ".join(passed_as(text, pname) for text, pname in params)
    name = method_name(row["name"])
    return "\n".join([
        "        [MethodImpl(MethodImplOptions.NoInlining)]",
        f"        internal static int {name}({declared}) {{ return Raw.{name}({passed}); }}"])


def dotnet_wrapper(row):
    """The public method of a row: the host's parameters, checked and converted, and the call
    made under the binding's lock."""
    name = method_name(row["name"])
    params = dotnet_parameter_list(row["args"], DOTNET_TYPES)
    public = [text.replace("[MarshalAs(UnmanagedType.LPStr)] ", "").replace("[In] ", "").replace("[Out] ", "")
              for text, _ in params]
    arguments = [dotnet_argument(kind, size, pname) for (kind, size, _), (_, pname) in zip(row["args"], params)]
    call = f"Late.{name}({', '.join(arguments)})"
    kinds = [kind for kind, _, _ in row["args"]]
    hand_written = DOTNET_HAND_WRITTEN.get(row["name"])
    body = [f"        return {hand_written[0] if hand_written else call};"]
    record = next((kind for kind in kinds if kind in RECORD_KINDS), None)
    if record is not None:
        # A record's arrays hold what the export writes; a rolling record keeps the card kind
        # of its read, by which its counts are read.
        after = ["        record.Read();"] if record.startswith("roll_record") else []
        body = (["        record.Check();", f"        int result = {call};", *after, "        return result;"]
                if after else ["        record.Check();", *body])
    checks = []
    if "byte_count" in kinds:
        checks.append("a count beyond the array's length is refused (ArgumentOutOfRangeException)")
    if hand_written:
        checks.append(hand_written[1])
    else:
        if "text_in" in kinds or "text_in_or_null" in kinds:
            checks.append("the text goes as Latin-1")
        if "result_words" in kinds or "text_out" in kinds or "bytes_out" in kinds or record is not None:
            checks.append("an array shorter than what the export writes is refused (ArgumentException)")
    # Every call is made under the binding's lock: one at a time, whichever thread makes it.
    locked = ["        lock (CallLock)", "        {", *["    " + line for line in body], "        }"]
    return "\n".join([dotnet_summary(row, "    ", checks), f"    public static int {name}({', '.join(public)})",
                      "    {", *locked, "    }"])


def dotnet_rows(rows, meanings):
    """What the table says of each export beyond its declaration, for the high-level layer."""
    lines = ["    // Per export: the codes that mean success and, for a block record, the header words it",
             "    // copies (on a USB card).",
             "    internal static readonly Dictionary<string, ExportRow> Rows = new Dictionary<string, ExportRow> {"]
    for row in rows:
        words = next(((size, size_usb) for kind, size, size_usb in row["args"] if kind.startswith("block_record")), (0, 0))
        success = ", ".join(str(c) for c in row["success"])
        lines.append(f"        {{ \"{row['name']}\", new ExportRow(new[] {{ {success} }}, {words[0]}, {words[1]}) }},")
    lines.append("    };")
    lines.append("")
    lines.append("    // The library's own result codes and what each means, from kalvesta.h.")
    lines.append("    internal static readonly Dictionary<int, string> ResultMeanings = new Dictionary<int, string> {")
    lines += [f"        {{ {code}, \"{text}\" }}," for code, text in sorted(meanings.items())]
    lines.append("    };")
    return lines


def dotnet_block(rows, constants, meanings):
    lines = [DOTNET_BEGIN, "", "    // Numeric constants of kalvesta.h."]
    lines += [f"    public const int {name[len('KALVESTA_'):]} = {value};" for name, value in sorted(constants.items())]
    lines.append("")
    lines += dotnet_rows(rows, meanings)
    lines.append("")
    lines += [dotnet_wrapper(row) + "\n" for row in rows]
    lines += nested_class("Late", ["Every call into the library is made from a method of its own, compiled at its first",
                                   "call: by then the static constructor has mapped the library's name (Loading), which",
                                   "mono reads when it compiles a method that calls a raw declaration."],
                          [dotnet_forwarder(row) for row in rows])
    lines.append("")
    lines += nested_class("Raw", ["The raw declarations."], [dotnet_declaration(row) for row in rows])
    lines.append("")
    lines.append(DOTNET_END)
    return "\n".join(lines)


def nested_class(name, comment, members):
    """A static class inside Native, its members a blank line apart."""
    return ([f"    // {line}" for line in comment] + [f"    static class {name}", "    {"]
            + "\n\n".join(members).split("\n") + ["    }"])


def dotnet_source(current, rows, constants, meanings):
    begin = current.find(DOTNET_BEGIN)
    end = current.find(DOTNET_END)
    if begin < 0 or end < begin:
        raise TableError(f"{DOTNET_OUT}: the generated block's marker lines are missing")
    return current[:begin] + dotnet_block(rows, constants, meanings) + current[end + len(DOTNET_END):]


# ---- Writing or checking ------------------------------------------------------------------

def check_word_counts(rows, constants):
    """A result array's words in the table are the header's KALVESTA_<NAME>_WORDS, which hosts
    allocate by."""
    for row in rows:
        for kind, size, _ in row["args"]:
            constant = f"KALVESTA{row['name']}_WORDS"
            if kind == "result_words" and constants.get(constant) != size:
                raise TableError(f"{row['name']}: {size} result words in {TABLE}, "
                                 f"{constant} is {constants.get(constant, 'missing')} in {HEADER}")


def outputs(source_dir):
    rows = read_table(source_dir / TABLE)
    constants = header_constants(source_dir / HEADER)
    check_word_counts(rows, constants)
    dotnet_path = source_dir / DOTNET_OUT
    return {
        source_dir / PYTHON_OUT: python_source(rows),
        source_dir / PYTHON_HEADER_OUT: python_header_source(constants),
        dotnet_path: dotnet_source(dotnet_path.read_text(), rows, constants, result_meanings(source_dir / HEADER)),
    }


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    if len(rest) != 1:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    source_dir = pathlib.Path(rest[0])
    try:
        wanted = outputs(source_dir)
    except (TableError, OSError, ValueError) as error:
        print(f"generate.py: {error}", file=sys.stderr)
        return 1
    stale = []
    for path, text in wanted.items():
        current = path.read_text() if path.exists() else ""
        if current == text:
            continue
        if check:
            stale.append(path)
            sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), text.splitlines(True),
                                                       str(path), f"{path} from {TABLE}"))
        else:
            path.write_text(text)
            print(f"generate.py: wrote {path}")
    if stale:
        print(f"generate.py: {len(stale)} file(s) differ from {TABLE}; rebuild the target "
              "bindings_generate (or run bindings/generate.py SOURCE_DIR) and commit the result",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
