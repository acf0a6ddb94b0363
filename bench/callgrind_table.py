#!/usr/bin/env python3
"""Instructions per call from the callgrind dumps of `kalvesta_bench --callgrind=N`.

Each dump is named after its run ("<path>/<variant>") and holds exactly N calls."""
import pathlib
import re
import sys


def read_dumps(directory):
    """Counts by run name, in the order the runs were made (the dumps' numbers)."""
    counts = {}
    dumps = sorted(pathlib.Path(directory).glob("cg.out.*"), key=lambda p: int(p.suffix[1:]))
    for dump in dumps:
        text = dump.read_text(errors="replace")
        name = re.search(r"^desc: Trigger: Client Request: (.+)$", text, re.M)
        totals = re.search(r"^totals: (\d+)", text, re.M)
        if name and totals:
            counts[name.group(1)] = int(totals.group(1))
    return counts


def main():
    directory, calls = sys.argv[1], int(sys.argv[2])
    counts = read_dumps(directory)
    paths = []
    for name in counts:
        path = name.rsplit("/", 1)[0]
        if path not in paths:
            paths.append(path)
    print(f"{'path':18} {'base Ir':>9} {'off Ir':>9} {'off/b':>6} {'off-b':>6} {'on Ir':>9} {'on/b':>6} {'trace Ir':>9}")
    overheads = []
    for path in paths:
        base, off, on = (counts.get(f"{path}/{v}", 0) / calls for v in ("baseline", "trace_off", "trace_on"))
        if base == 0:
            continue
        overheads.append((off - base, path))
        print(f"{path:18} {base:9.0f} {off:9.0f} {off / base:6.2f} {off - base:6.0f} {on:9.0f} {on / base:6.2f} "
              f"{on - off:9.0f}")
    print("(instructions per call, counted by callgrind; off/b and on/b: library / baseline; off-b: the library's "
          "own instructions, trace off)")
    if overheads:
        most, path = max(overheads)
        print(f"largest overhead, trace off: {most:.0f} instructions ({path})")


if __name__ == "__main__":
    main()
