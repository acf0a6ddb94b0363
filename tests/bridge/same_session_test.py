#!/usr/bin/env python3
"""A 32-bit host and a 64-bit host, the same session on the virtual board: byte for byte the
same results.

usage: same_session_test.py RUNNER CLI32 CLI64 EXPORT_TABLE
CLI32 is kalvesta-cli.exe beside the 32-bit Kalvesta.dll and virtual board; CLI64 beside the
64-bit Kalvesta.dll and the bridge, with the same 32-bit board behind it. RUNNER runs both
(64-bit Wine runs 32-bit programs too). The session calls every export of EXPORT_TABLE
(src/exports.tsv) but the lifecycle's once per channel, with fixed arguments by argument
kind, then compares what each host printed and every file it wrote (samples as CSV, the
EEPROM).
"""
import os
import subprocess
import sys
import tempfile
import unittest

RUNNER = CLI32 = CLI64 = EXPORT_TABLE = ""
# The session's own start and end; a board reset is one of its calls.
LIFECYCLE = {"_WAITBOARDINIT", "_APPLI_START", "_CLOSEBOARD", "_CLEANUPMEAS"}
SIGNALS = """ch1.dc = 1.5
ch1.amplitude = 0.5
ch1.frequency = 50
ch1.noise = 0
ch2.dc = -0.25
ch2.amplitude = 0.2
ch2.frequency = 120
ch2.noise = 0
"""
# The command-line words for each argument kind the host gives, the same for both hosts,
# enough to reach every reply path. The board comes from --board, a byte count from its
# bytes; what the library fills takes no word.
ARGUMENT = {"word": "100", "uword": "1", "selector": "0", "text_in_or_null": "null", "bytes_in": "16,4,1,2,3,4"}
GIVEN_ELSEWHERE = {"board", "byte_count"}
FILLED = ("result_words", "block_record", "data_record", "roll_record", "text_out", "bytes_out", "serial_reply",
          "serial_size", "driver_count")


def exports(table):
    """(name, argument kinds) of every row of the export table."""
    with open(table) as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]
    columns = rows[0]
    for row in rows[1:]:
        entry = dict(zip(columns, row))
        yield entry["name"], [kind for kind in entry["args"].split() if kind != "-"]


def session_lines(table):
    lines = []
    for number, (name, kinds) in enumerate(exports(table)):
        if name in LIFECYCLE:
            continue
        kinds = [k for k in kinds if k not in GIVEN_ELSEWHERE]
        records = any("record" in k for k in kinds)
        kinds = [k for k in kinds if not k.startswith(FILLED)]
        channels = ["1", "2"] if "channel" in kinds else [None]
        for channel in channels:
            args = [channel if k == "channel" else ARGUMENT[k] for k in kinds]
            csv = f" --csv samples-{number}-{channel or 0}.csv" if records else ""
            lines.append(" ".join([name] + args) + csv)
    return lines


def run_session(cli, card, calls):
    scratch = tempfile.mkdtemp(prefix="kalvesta-same-session-")
    with open(os.path.join(scratch, "sim.ini"), "w") as f:
        f.write(SIGNALS + f"card = {card}\n")
    with open(os.path.join(scratch, "calls.txt"), "w") as f:
        f.write("\n".join(calls) + "\n")
    env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
    done = subprocess.run([RUNNER, cli, "--card", card, "--keep-going", "run", "calls.txt"], cwd=scratch,
                          env=env, capture_output=True, timeout=600)
    files = {}
    for name in sorted(os.listdir(scratch)):
        with open(os.path.join(scratch, name), "rb") as f:
            files[name] = f.read()
    return done.returncode, done.stdout, files


class SameSession(unittest.TestCase):
    def test_every_export_gives_the_same_bytes_to_both_hosts(self):
        calls = session_lines(EXPORT_TABLE)
        self.assertGreater(len(calls), 100)
        for card in ("USB", "ISA"):
            with self.subTest(card=card):
                code32, out32, files32 = run_session(CLI32, card, calls)
                code64, out64, files64 = run_session(CLI64, card, calls)
                self.assertIn(b"_SCOPE_RESULTATS_V1V2 -> 0 ", out32, "the session reached the board")
                self.assertEqual(out64.decode(errors="replace").splitlines(),
                                 out32.decode(errors="replace").splitlines())
                self.assertEqual(out64, out32)
                self.assertEqual(code64, code32)
                self.assertEqual(sorted(files64), sorted(files32))
                self.assertGreater(len([n for n in files32 if n.endswith(".csv")]), 10)
                for name in files32:
                    self.assertEqual(files64[name], files32[name], name)


if __name__ == "__main__":
    RUNNER, CLI32, CLI64, EXPORT_TABLE = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1], verbosity=2)
