"""What include/kalvesta.h, written by hand, says of each export: read so that the table can
be checked against it."""
import re
from pathlib import Path


def split_parameters(params):
    """A declaration's parameters: split at the commas outside its comments."""
    return [p for p in re.split(r",(?![^/]*\*/)", params) if p.strip() not in ("", "void")]


def declarations(header):
    """{name: (note, [(parameter name, what the header says of it)])}. A parameter's meaning
    is its section heading's "name: meaning." (p1..pN for every pN) and the comment after it
    (/* 9 words */); the note is the comment right above the declaration."""
    text = Path(header).read_text(encoding="utf-8")
    section = {}
    note = ""
    found = {}
    for chunk in re.finditer(r"/\*(.*?)\*/|KALVESTA_CALL\s+(_\w+)\s*\(((?:[^()]|/\*.*?\*/)*)\)\s*;|\n\s*\n", text, re.S):
        comment, name, params = chunk.groups()
        if comment is not None:
            words = " ".join(line.strip().lstrip("*").strip() for line in comment.splitlines()).strip()
            if words.startswith("----"):
                heading = re.sub(r"^-+[^-]*-+\s*", "", words)
                section = dict((k, m.strip()) for k, m in re.findall(r"(\b[a-z]\w*(?:\.\.\w+)?): ([^.]*)\.", heading))
                note = ""
            else:
                note = words
            continue
        if name is None:
            note = ""  # a blank line ends what a comment is about
            continue
        parameters = []
        for param in split_parameters(params):
            inline = re.search(r"/\*(.*?)\*/", param)
            pname = re.findall(r"\w+", re.sub(r"/\*.*?\*/", "", param))[-1]
            general = section.get(pname) or (section.get("p1..pN") if re.fullmatch(r"p\d+", pname) else None)
            parts = [part for part in (general, inline.group(1).strip() if inline else None) if part]
            parameters.append((pname, "; ".join(parts)))
        found[name] = (note, parameters)
        note = ""
    return found


def matching_lines(header, pattern):
    """The match of each of the header's lines (stripped) that pattern matches."""
    compiled = re.compile(pattern)
    lines = (compiled.match(line.strip()) for line in Path(header).read_text(encoding="utf-8").splitlines())
    return [match for match in lines if match]


def constants(header):
    """Every numeric '#define KALVESTA_...' of the header, for the sizes a binding allocates by."""
    return {m[1]: int(m[2]) for m in matching_lines(header, r"^#define\s+(KALVESTA_[A-Z0-9_]+)\s+\(?(\d+)[uU]?\)?\s*(?:/\*.*)?$")}


def result_meanings(header):
    """The library's own result codes of the header's enum, each with its comment."""
    meanings = {int(m[2]): m[3] for m in matching_lines(header, r"^(KALVESTA_[A-Z_]+)\s*=\s*(\d+),?\s*/\*\s*(.*?)\s*\*/$")}
    if not meanings:
        raise ValueError(f"{header}: no commented result codes")
    return meanings


def differences(rows, header):
    """Where the table's parameter names, meanings and notes differ from the header's."""
    declared = declarations(header)
    said = []
    for r in rows:
        if r["name"] not in declared:
            said.append(f"{r['name']}: kalvesta.h does not declare it")
            continue
        note, parameters = declared[r["name"]]
        if [n for n, _ in parameters] != r["parameter_names"]:
            said.append(f"{r['name']}: kalvesta.h names the parameters {[n for n, _ in parameters]}, "
                        f"the table {r['parameter_names']}")
        elif [m for _, m in parameters] != r["parameter_meanings"]:
            said.append(f"{r['name']}: kalvesta.h says {[m for _, m in parameters]} of the parameters, "
                        f"the table {r['parameter_meanings']}")
        if note != ("" if r["note"] == "-" else r["note"]):
            said.append(f"{r['name']}: kalvesta.h's comment is '{note}', the table's note '{r['note']}'")
    for name in sorted(set(declared) - {r["name"] for r in rows}):
        said.append(f"{name}: kalvesta.h declares an export the table lacks")
    return said
