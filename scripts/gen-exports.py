#!/usr/bin/env python3
"""Makes what follows from the export table (src/exports.tsv): one parser, one backend for
each thing made (scripts/exportgen/backends/).

    gen-exports.py [--header H] TABLE BACKEND OUT            a file in the build tree
    gen-exports.py [--header H] TABLE BACKEND PATH [--write] files a user takes from the source
                                                             tree: checked, or rewritten
    gen-exports.py --list                                    the backends

H is the hand-written include/kalvesta.h, by default the one beside the table's src/. A
build-tree file is only rewritten when its content changes, so that what depends on it is
not rebuilt for nothing. A check says what differs and how to rewrite it.
"""
import difflib
import sys
from pathlib import Path

# The build runs this from the source tree: it leaves no compiled modules there.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

from exportgen.backends import Context, load_all  # noqa: E402
from exportgen.table import TableError, read_table  # noqa: E402


def write_if_changed(path, content):
    path = Path(path)
    if not path.exists() or path.read_text(encoding="utf-8") != content:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(content, encoding="utf-8")


def check_or_write(files, write, argv):
    stale = []
    for path, text in files.items():
        current = path.read_text(encoding="utf-8") if path.exists() else ""
        if current == text:
            continue
        if write:
            path.write_text(text, encoding="utf-8")
            print(f"gen-exports: wrote {path}")
            continue
        stale.append(path)
        sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), text.splitlines(True),
                                                   str(path), f"{path} from the export table"))
    if stale:
        print(f"gen-exports: {', '.join(map(str, stale))} differ from the export table; "
              f"run scripts/gen-exports.py {' '.join(argv)} --write", file=sys.stderr)
        return 1
    return 0


def usage(backends):
    lines = [__doc__.rstrip(), "", "backends:"]
    lines += [f"    {b.name} {b.usage}: {b.summary}" for b in backends.values()]
    return "\n".join(lines)


def main(argv):
    backends = load_all()
    if argv[:1] == ["--list"]:
        print(usage(backends))
        return 0
    args = list(argv)
    header = None
    if args[:1] == ["--header"] and len(args) > 1:
        header, args = Path(args[1]), args[2:]
    write = "--write" in args
    args = [a for a in args if a != "--write"]
    if len(args) != 3 or args[1] not in backends:
        print(usage(backends), file=sys.stderr)
        return 2
    table, name, target = Path(args[0]), args[1], Path(args[2])
    backend = backends[name]
    if header is None:
        header = table.resolve().parent.parent / "include" / "kalvesta.h"
    try:
        made = backend.make(read_table(table), Context(table=table, header=header, target=target))
    except (TableError, ValueError, OSError) as error:
        print(f"gen-exports: {error}", file=sys.stderr)
        return 1
    if backend.placement == "source":
        return check_or_write(made, write, [a for a in argv if a != "--write"])
    # A build-tree backend makes one file, or several by their paths.
    for path, content in (made.items() if isinstance(made, dict) else [(target, made)]):
        write_if_changed(path, content)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
