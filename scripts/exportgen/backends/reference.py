"""The C API reference: pages for Sphinx's C domain, each export's declaration, its parameters
with what kalvesta.h and the table's argument kinds say of them, what it fills, its command
and its result codes; and the header's result codes, sizes and record layouts."""
import re
from pathlib import Path

from . import Backend, register
from ..table import FAMILIES, KIND_TYPES, TableError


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


def grouped(items, entry):
    """The entries of items, each group's comment before its first."""
    out = []
    group = None
    for _, name, value, note, comment in items:
        if comment != group and comment:
            out += [sentence(rst_text(comment)), ""]
        group = comment
        out += entry(name, value, note)
    return out


def make_reference_types(header):
    out = ["Result codes, sizes and records", "===============================", "",
           "Every export returns an ``int32_t`` result code: :c:enumerator:`KALVESTA_OK`, one of the "
           "library's own codes below, or the board's status passed through unchanged. The success "
           "codes of each export are listed with it.", ""]
    sections = {"enum": [], "define": [], "struct": []}
    for item in header_items(header):
        sections[item[0]].append(item)
    out += ["Result codes and channels", "-------------------------", ""]
    out += grouped(sections["enum"], lambda name, value, note: [f".. c:enumerator:: {name} = {value}", ""] + (
        ["   " + rst_text(note[0].upper() + note[1:]) + ".", ""] if note else []))
    out += ["Sizes", "-----", ""]
    out += grouped(sections["define"], lambda name, value, note: [
        f".. c:macro:: {name}", "", f"   ``{value}``" + (f": {sentence(rst_text(note))}" if note else ""), ""])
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


def make_reference_family(rows, family, kinds):
    title = FAMILIES[family]
    out = [title, "=" * len(title), ""]
    for r in [r for r in rows if r["family"] == family]:
        names = r["parameter_names"]
        note = "" if r["note"] == "-" else r["note"]
        per_parameter = r["parameter_meanings"]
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
            constant = r.size_constant()
            if constant:
                fills += f" (:c:macro:`{constant[0]}`)"
            facts.append(("Fills", fills))
        facts.append(("Success", ", ".join(r["success"].split())))
        out += ["   .. list-table::", "      :widths: 1 4", ""]
        for label, value in facts:
            out += [f"      * - {label}", f"        - {value}"]
        out.append("")
    return "\n".join(out) + "\n"


def make_reference(rows, context):
    """The pages, by their paths under the folder named."""
    kinds = kind_meanings(context.table)
    directory = Path(context.target)
    pages = {directory / "types.rst": make_reference_types(context.header)}
    index = ["Exports", "=======", "",
             "Every export of the library by family, with the command it sends. The parameter names are "
             "those of ``kalvesta.h``.", "", ".. toctree::", "   :maxdepth: 1", ""]
    for family in FAMILIES:
        pages[directory / "exports" / f"{family}.rst"] = make_reference_family(rows, family, kinds)
        index.append(f"   exports/{family}")
    pages[directory / "exports.rst"] = "\n".join(index) + "\n"
    return pages


register(Backend("reference", "the pages of the C API reference (reStructuredText for Sphinx's C domain): "
                 "DIR/types.rst, DIR/exports.rst and a page a family", make_reference, usage="DIR"))
