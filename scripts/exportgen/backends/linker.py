"""The linkers' export lists: the export definition of Kalvesta.dll and the Linux version script."""
from . import Backend, register


def make_def(rows, _context):
    lines = ["; Made by scripts/gen-exports.py from src/exports.tsv: edit the table, not this file.",
             "LIBRARY Kalvesta.dll", "EXPORTS"]
    for r in rows:
        alias = f" = {r['same_entry_as']}" if r["same_entry_as"] != "-" else ""
        lines.append(f"    {r['name']}{alias} @{r['ordinal']}")
    return "\n".join(lines) + "\n"


def make_map(rows, _context):
    symbols = "".join(f"    {r['name']};\n" for r in rows)
    return ("/* Made by scripts/gen-exports.py from src/exports.tsv. */\n"
            "{\n  global:\n" + symbols + "  local:\n    *;\n};\n")


register(Backend("def", "the export definition of Kalvesta.dll", make_def))
register(Backend("map", "the Linux symbol list (a version script)", make_map))
