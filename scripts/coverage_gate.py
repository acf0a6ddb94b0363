#!/usr/bin/env python3
"""Line and branch coverage of the library's sources (src/) from llvm-cov's exports
(lcov for lines, JSON for branches).

A branch is one outcome (taken / not taken) of a condition. Template functions are
instantiated once per caller, so outcomes are merged across instantiations: an outcome
counts as covered when any instantiation took it. A condition the compiler folded (one on a
template parameter, decided where it is compiled) is no branch of the program: llvm-cov shows
it as "Folded - Ignored" and leaves it out of its lcov export, and so does this gate. In the
JSON export it is a branch counted 0 / 0 on a line the lcov export gives no branch at all.

Uncovered lines and outcomes listed in the allow-list (file:line or file:first-last, then
the reason) are excused. Fails when the library falls short of its thresholds.
Last line: "coverage: lines <x>%, branches <y>%" for scripts/test's summary.
"""
import json
import re
import sys
from collections import defaultdict

LINE_GOAL = 100.0
BRANCH_GOAL = 95.0
# Where every outcome must be taken: the transport, the serial pass-through and the
# configuration code.
STRICT = re.compile(r"^src/(transport/|commands/serial/|frame/config|frame/profile_reader)")


def load_allow_list(path):
    allowed = defaultdict(set)
    entries = []
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        match = re.match(r"^(\S+?):(\d+)(?:-(\d+))?\s+(\S.*)$", line)
        if not match:
            sys.exit(f"{path}:{number}: expected 'file:line reason' or 'file:first-last reason'")
        name, first, last, _ = match.groups()
        first = int(first)
        last = int(last or first)
        allowed[name].update(range(first, last + 1))
        entries.append((name, first, last))
    return allowed, entries


def lcov_lines(path):
    """Per file, every executable line and its count, and the lines that hold a branch the
    compiler did not fold, as llvm-cov's lcov export gives them."""
    files = {}
    branch_lines = defaultdict(set)
    current = None
    name = None
    for raw in open(path, encoding="utf-8"):
        if raw.startswith("SF:"):
            name = raw[3:].strip()
            current = files.setdefault(name, {})
        elif raw.startswith("DA:") and current is not None:
            line, count = raw[3:].split(",")[:2]
            current[int(line)] = max(current.get(int(line), 0), int(count))
        elif raw.startswith("BRDA:") and name is not None:
            branch_lines[name].add(int(raw[5:].split(",")[0]))
    return files, branch_lines


def main():
    export_path, lcov_path, allow_path, root = sys.argv[1:5]
    root = root.rstrip("/") + "/"
    data = json.load(open(export_path))["data"][0]
    line_data, branch_lines = lcov_lines(lcov_path)
    allowed, entries = load_allow_list(allow_path)
    used = set()

    rows = []
    failures = []
    total = defaultdict(int)
    for f in sorted(data["files"], key=lambda f: f["filename"]):
        name = f["filename"][len(root):] if f["filename"].startswith(root) else f["filename"]
        if not name.startswith("src/"):
            continue
        excused = allowed.get(name, set())

        lines = line_data.get(f["filename"], {})
        missed_lines = sorted(l for l, c in lines.items() if c == 0)
        open_lines = [l for l in missed_lines if l not in excused]
        used.update((name, l) for l in missed_lines if l in excused)

        outcomes = {}
        real_branch_lines = branch_lines.get(f["filename"], set())
        for b in f["branches"]:
            if b[4] == 0 and b[5] == 0 and b[0] not in real_branch_lines:
                continue  # folded
            key = (b[0], b[1], b[2], b[3])
            taken, not_taken = outcomes.get(key, (0, 0))
            outcomes[key] = (taken + b[4], not_taken + b[5])
        branch_total = 2 * len(outcomes)
        missed = []
        for (line, col, _, _), (taken, not_taken) in sorted(outcomes.items()):
            for label, count in (("true", taken), ("false", not_taken)):
                if count == 0:
                    missed.append((line, col, label))
        open_branches = [m for m in missed if m[0] not in excused]
        used.update((name, m[0]) for m in missed if m[0] in excused)

        covered_lines = len(lines) - len(open_lines)
        covered_branches = branch_total - len(open_branches)
        line_pct = 100.0 * covered_lines / len(lines) if lines else 100.0
        branch_pct = 100.0 * covered_branches / branch_total if branch_total else 100.0
        excused_count = (len(missed_lines) - len(open_lines)) + (len(missed) - len(open_branches))
        rows.append((name, len(lines), len(open_lines), line_pct, branch_total, len(open_branches), branch_pct,
                     excused_count))
        total["lines"] += len(lines)
        total["open_lines"] += len(open_lines)
        total["branches"] += branch_total
        total["open_branches"] += len(open_branches)
        total["excused"] += excused_count
        total["raw_open_lines"] += len(missed_lines)
        total["raw_open_branches"] += len(missed)
        for l in open_lines:
            failures.append(f"{name}:{l}: line never run")
        if STRICT.match(name):
            for line, col, label in open_branches:
                failures.append(f"{name}:{line}:{col}: branch never {label} (this file needs every branch)")
        else:
            for line, col, label in open_branches:
                print(f"note: {name}:{line}:{col}: branch never {label}")

    print(f"{'file':40} {'lines':>6} {'missed':>6} {'cover':>8} {'branches':>9} {'missed':>6} {'cover':>8} {'excused':>7}")
    for name, nl, ml, lp, nb, mb, bp, ex in rows:
        print(f"{name:40} {nl:6} {ml:6} {lp:7.2f}% {nb:9} {mb:6} {bp:7.2f}% {ex:7}")
    line_pct = 100.0 * (total["lines"] - total["open_lines"]) / total["lines"]
    branch_pct = 100.0 * (total["branches"] - total["open_branches"]) / total["branches"]
    print(f"{'TOTAL':40} {total['lines']:6} {total['open_lines']:6} {line_pct:7.2f}% {total['branches']:9} "
          f"{total['open_branches']:6} {branch_pct:7.2f}% {total['excused']:7}")

    for name, first, last in entries:
        if not any((name, l) in used for l in range(first, last + 1)):
            print(f"note: {allow_path}: {name}:{first} is covered now; the entry can go")

    if line_pct < LINE_GOAL:
        failures.append(f"lines {line_pct:.2f}% < {LINE_GOAL}%")
    if branch_pct < BRANCH_GOAL:
        failures.append(f"branches {branch_pct:.2f}% < {BRANCH_GOAL}%")
    for failure in failures:
        print("FAIL:", failure)
    raw_lines = 100.0 * (total["lines"] - total["raw_open_lines"]) / total["lines"]
    raw_branches = 100.0 * (total["branches"] - total["raw_open_branches"]) / total["branches"]
    print(f"before the allow-list: lines {raw_lines:.2f}%, branches {raw_branches:.2f}%")
    print(f"coverage: lines {line_pct:.2f}%, branches {branch_pct:.2f}% "
          f"({total['excused']} excused by {allow_path.rsplit('/', 1)[-1]})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
