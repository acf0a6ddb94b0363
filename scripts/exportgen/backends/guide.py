"""The reference table between the markers of the host guide."""
from pathlib import Path

from . import Backend, register
from ..table import FAMILIES

GUIDE_BEGIN = "<!-- export-table:begin (made by scripts/gen-exports.py from src/exports.tsv) -->"
GUIDE_END = "<!-- export-table:end -->"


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
            constant = r.size_constant()
            if constant:
                fills += f" (`{constant[0]}`)"
            name = f"`{r['name']}`" + (f" (same entry as `{r['same_entry_as']}`)" if r["same_entry_as"] != "-" else "")
            out.append(f"| {name} | {r['ordinal']} | {args} | {r['class']} | {r['code']} | "
                       f"{r['timeout_ms']} | {fills} | {', '.join(r['success'].split())} |")
        out.append("")
    out.append(GUIDE_END)
    return "\n".join(out)


def make_guide(rows, context):
    path = Path(context.target)
    text = path.read_text(encoding="utf-8")
    begin, end = text.find(GUIDE_BEGIN), text.find(GUIDE_END)
    if begin < 0 or end < begin:
        raise ValueError(f"{path}: the export-table markers are missing")
    return {path: text[:begin] + make_guide_table(rows) + text[end + len(GUIDE_END):]}


register(Backend("guide", "the reference table between the markers of the host guide GUIDE",
                 make_guide, placement="source", usage="GUIDE"))
