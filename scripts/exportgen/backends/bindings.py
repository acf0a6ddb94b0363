"""The Python and .NET bindings' export declarations. They are kept in the source tree, where
the Python package is installed from and the .NET binding is compiled from; the test
bindings_generated holds them equal to what the table gives."""
from pathlib import Path

from . import Backend, register
from .. import header
from ..table import KIND_MEANINGS

PYTHON_OUT = "bindings/python/kalvesta/_exports.py"
PYTHON_HEADER_OUT = "bindings/python/kalvesta/_header.py"
DOTNET_OUT = "bindings/dotnet/Kalvesta.cs"
DOTNET_BEGIN = "    // ---- generated from src/exports.tsv by scripts/gen-exports.py: do not edit ----"
DOTNET_END = "    // ---- end of generated declarations ----"


def binding_row(row):
    """A table row as the bindings take it: each kind with its size and its size on USB, and
    what each parameter the host gives is, by the binding's name for it."""
    args = []
    for kind, sizes in row["kinds"]:
        size = sizes[0] if sizes else 0
        args.append((kind, size, sizes[1] if len(sizes) > 1 else size))
    documented = []
    for (binding_name, _), (header_name, kind, _, meaning) in zip(
            parameter_names(args), [p for p in row.parameters() if p[1] in TYPED_KINDS + ("board",)]):
        text = meaning or KIND_MEANINGS[kind]
        named = binding_name if binding_name == header_name else f"{header_name} in kalvesta.h"
        documented.append((binding_name, text if named == binding_name else f"{named}: {text}"))
    return dict(row, args=args, success=tuple(row["success_codes"]), documented=documented,
                parameter_list=row.parameters())


def what_it_does(row):
    """The summary line: the export, its family and what it sends."""
    text = f"{row['name']} (ordinal {row['ordinal']}), {row['family'].replace('_', ' ')} export"
    codes = row["code"].split("/")
    if row["class"] != "-":
        kind = "measurement" if row["class"] == "1" else "system"
        text += f": sends {kind} command {codes[0]}" + (f" (channel 2: {codes[1]})" if len(codes) > 1 else "")
        text += f", timeout {row['timeout_ms']} ms"
    if row["note"] != "-":
        text += ". " + row["note"].rstrip(".")
    return text + "."


def returns_line(row, checks=()):
    fills = f"Fills {row['fills']}" if row["fills"] != "-" else "Fills none of the caller's memory"
    success = " or ".join(str(c) for c in row["success"])
    tail = "".join(f"; {check}" for check in checks)
    return f"{fills}; returns {success} on success, else a result code{tail}."


def described(row, params, checks=()):
    """The lines that document a method: summary, one per parameter the host gives, fills and
    returns."""
    lines = [what_it_does(row), ""]
    lines += [f"{name}: {text}." for name, text in row["documented"] if name in [p for p, _ in params]]
    return lines + ["", returns_line(row, checks)]


TYPED_KINDS = ("channel", "selector", "word", "uword", "text_in", "text_in_or_null", "bytes_in")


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

Generated from src/exports.tsv by scripts/gen-exports.py (bindings): do not edit. A test
fails when this file differs from what the table gives.
"""
from typing import Optional

from ._calls import Arg, Outcome, Row

ROWS = {
'''

PYTHON_HEADER_HEAD = '''"""The numeric constants of kalvesta.h: the sizes the binding allocates by.

Generated from include/kalvesta.h by scripts/gen-exports.py (bindings): do not edit.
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
    doc = "\n".join(f"        {line}" if line else "" for line in described(row, params))
    return (f"    def {method_name(row['name'])}(self{annotated}) -> Outcome:\n"
            f"        \"\"\"{doc.lstrip()}\n        \"\"\"\n"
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


def dotnet_summary(row, indent, checks=(), names=None):
    """The XML documentation of a method: what the export is, each of its parameters (names:
    the method's own, one per argument kind) with what kalvesta.h says of it, what it fills
    and returns."""
    out = [f"{indent}/// <summary>{xml(what_it_does(row))}</summary>"]
    for name, (header_name, kind, _, meaning) in zip(names or [], row["parameter_list"]):
        text = meaning or KIND_MEANINGS[kind]
        if name != header_name:
            text = f"{header_name} in kalvesta.h: {text}"
        out.append(f"{indent}/// <param name=\"{name}\">{xml(text)}</param>")
    out.append(f"{indent}/// <returns>{xml(returns_line(row, checks))}</returns>")
    return "\n".join(out)


def xml(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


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
    return "\n".join([dotnet_summary(row, "    ", checks, [pname for _, pname in params]), f"    public static int {name}({', '.join(public)})",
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


def dotnet_constant_summary(name, exports):
    """What a constant of kalvesta.h sizes, told by its name's form."""
    short = name[len("KALVESTA_"):]
    export = "_" + short[:-len("_WORDS")] if short.endswith("_WORDS") else None
    if export in exports:
        return f"The most result words {export} writes ({name})."
    if short == "RECORD_HEADER_WORDS":
        return f"The header words at the start of every record ({name})."
    if short.endswith("_RECORD_BYTES") or short.endswith("_RECORD_V1V2_BYTES"):
        return f"A record's whole size in bytes ({name})."
    return f"A size a host allocates by ({name})."


def dotnet_block(rows, constants, meanings):
    lines = [DOTNET_BEGIN, "", "    // Numeric constants of kalvesta.h."]
    exports = {row["name"] for row in rows}
    for name, value in sorted(constants.items()):
        lines.append(f"    /// <summary>{dotnet_constant_summary(name, exports)}</summary>")
        lines.append(f"    public const int {name[len('KALVESTA_'):]} = {value};")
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
        raise ValueError(f"{DOTNET_OUT}: the generated block's marker lines are missing")
    return current[:begin] + dotnet_block(rows, constants, meanings) + current[end + len(DOTNET_END):]


def check_word_counts(rows, constants):
    """A result array's words in the table are the header's KALVESTA_<NAME>_WORDS, which hosts
    allocate by."""
    for row in rows:
        for kind, size, _ in row["args"]:
            constant = f"KALVESTA{row['name']}_WORDS"
            if kind == "result_words" and constants.get(constant) != size:
                raise ValueError(f"{row['name']}: {size} result words in the table, "
                                 f"{constant} is {constants.get(constant, 'missing')} in kalvesta.h")


def make_bindings(rows, context):
    source_dir = Path(context.target)
    brows = [binding_row(r) for r in rows]
    constants = header.constants(context.header)
    check_word_counts(brows, constants)
    dotnet_path = source_dir / DOTNET_OUT
    return {
        source_dir / PYTHON_OUT: python_source(brows),
        source_dir / PYTHON_HEADER_OUT: python_header_source(constants),
        dotnet_path: dotnet_source(dotnet_path.read_text(encoding="utf-8"), brows, constants,
                                   header.result_meanings(context.header)),
    }


register(Backend("bindings", "the Python and .NET bindings' export declarations in the source tree SOURCE_DIR",
                 make_bindings, placement="source", usage="SOURCE_DIR"))
