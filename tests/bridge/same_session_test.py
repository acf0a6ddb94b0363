#!/usr/bin/env python3
"""A 32-bit host and a 64-bit host, the same session on the virtual board: byte for byte the
same results.

usage: same_session_test.py RUNNER CLI32 CLI64
CLI32 is kalvesta-cli.exe beside the 32-bit Kalvesta.dll and virtual board; CLI64 beside the
64-bit Kalvesta.dll and the bridge, with the same 32-bit board behind it. RUNNER runs both
(64-bit Wine runs 32-bit programs too). The session calls every export of `list` once per
channel, with fixed arguments, then compares what each host printed and every file it
wrote (samples as CSV, the EEPROM).
"""
import os
import subprocess
import sys
import tempfile
import unittest

RUNNER = CLI32 = CLI64 = ""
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
# Fixed arguments by kind: the same words for both hosts, enough to reach every reply path.
ARGUMENT = {"WORD": "100", "UWORD": "1", "SELECTOR": "0", "TEXT|null": "null", "BYTE,BYTE,...": "16,4,1,2,3,4"}


def session_lines(listing):
    lines = []
    for number, entry in enumerate(listing.splitlines()):
        words = entry.split("->")[0].split()
        if not words or words[0] in LIFECYCLE:
            continue
        name, kinds = words[0], words[1:]
        channels = ["1", "2"] if "CHANNEL" in kinds else [None]
        for channel in channels:
            args = [channel if k == "CHANNEL" else ARGUMENT[k] for k in kinds]
            csv = f" --csv samples-{number}-{channel or 0}.csv" if "record" in entry else ""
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
        listing = subprocess.run([RUNNER, CLI64, "list"], capture_output=True, text=True, check=True).stdout
        calls = session_lines(listing)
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
    RUNNER, CLI32, CLI64 = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
