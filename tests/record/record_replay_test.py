#!/usr/bin/env python3
"""The recorder in front of the virtual board, and the virtual board replaying what it recorded.

usage: record_replay_test.py linux CLI SIM_DIR RECORD_DIR LIB_DIR
       record_replay_test.py windows RUNNER CLI_EXE SIM_DIR RECORD_DIR
A host session (kalvesta-cli run) is recorded with the virtual board as the "real" driver;
the virtual board's signals are then changed and the session replayed from the recording:
the host must print and write the same bytes. On Windows the recorder's Tarvion.dll sits
beside a copy of the host, as it would on the bench.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PLATFORM = ""
RUNNER = []
CLI = SIM_DIR = RECORD_DIR = LIB_DIR = ""

# Every kind of exchange: information text, word reads, a block read, rolling reads across
# several calls, EEPROM write and read, serial send and receive.
SESSION = """_INFO_BOOT
_INFO_APPLI
_VOLTMETRE_START 1 0 0 0 0 0
_VOLTMETRE_RESULTATS 1
_AMPEREMETRE_RESULTATS 2
_SCOPE_INIT_ACQUIS_V1V2 0 0 0 0 0 0 0 0
_SCOPE_RESULTATS_V1V2 --csv scope.csv
_START_ROLLING_V1V2 0 100 0 0 0
_ROLLING_RESULTATS_V1V2 --repeat 4 --csv rolling.csv
_WRITE_EEPROM 0x20,4,75,97,108,118
_READ_EEPROM 0x20 4
_OPEN_UART_COM 9600
_SEND_UART_COM 104,105
_RECEIVE_UART_COM
_CLOSE_UART_COM
"""
SIGNALS = "card = USB\nch1.dc = 1.5\nch1.amplitude = 0.5\nch2.dc = -0.25\nch2.noise = 0.02\n"
CHANGED = "card = USB\nch1.dc = -2\nch1.amplitude = 0.1\nch2.dc = 0.75\nseed = 9\n"
OUTPUTS = ("scope.csv", "rolling.csv")


def native(path):
    """A path as the driver under test is given it."""
    return "Z:" + os.path.abspath(path) if PLATFORM == "windows" else os.path.abspath(path)


class RecordReplay(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kalvesta-record-")
        self.write("calls.txt", SESSION)
        self.write("sim.ini", SIGNALS)
        if PLATFORM == "windows":
            # A host with the recorder beside it in place of the driver.
            self.host = os.path.join(self.dir, "host")
            os.mkdir(self.host)
            for name in ("kalvesta-cli.exe", "Kalvesta.dll"):
                shutil.copy(os.path.join(SIM_DIR, name), self.host)
            shutil.copy(os.path.join(RECORD_DIR, "Tarvion.dll"), self.host)
            # The board's description stays with the host, beside its driver, as it was.
            shutil.copy(os.path.join(SIM_DIR, "TARVION-SIM.board.json"), self.host)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w", newline="\n") as f:
            f.write(text)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_host(self, *args, recorder=None, replay=None, extra_env=None):
        """kalvesta-cli ARGS: against the virtual board, or through the recorder in front of it
        (recorder = the recording's name), or replaying a recording."""
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin",
                   WINEDEBUG="-all,+debugstr" if recorder is not None else "-all")
        env.pop("KALVESTA_SIM_REPLAY", None)
        if replay is not None:
            env["KALVESTA_SIM_REPLAY"] = replay
        if extra_env:
            env.update(extra_env)
        if PLATFORM == "linux":
            env["LD_LIBRARY_PATH"] = f"{SIM_DIR}:{LIB_DIR}"
            command = [CLI] + list(args)
            if recorder is not None:
                command = [CLI, "record", "--driver", env.pop("DRIVER", os.path.join(SIM_DIR, "libtarvion.so")),
                           "--file", recorder, "--recorder", RECORD_DIR, "--"] + command
        else:
            cli = os.path.join(SIM_DIR, "kalvesta-cli.exe")
            if recorder is not None:
                cli = os.path.join(self.host, "kalvesta-cli.exe")
                env["KALVESTA_RECORD_DRIVER"] = env.pop("DRIVER", native(os.path.join(SIM_DIR, "Tarvion.dll")))
                env["KALVESTA_RECORD_FILE"] = recorder
            command = RUNNER + [cli] + list(args)
        done = subprocess.run(command, cwd=self.dir, env=env, capture_output=True, timeout=300)
        outputs = {name: self.read(name) for name in OUTPUTS if os.path.exists(self.path(name))}
        for name in outputs:
            os.remove(self.path(name))
        return done.returncode, done.stdout.decode(), recorder_lines(done.stderr.decode()), outputs

    def record_session(self, name="rec.jsonl", session="calls.txt"):
        code, out, err, files = self.run_host("--keep-going", "run", session, recorder=name)
        self.assertEqual(code, 0, out + err)
        return out, files

    def test_a_replay_gives_the_host_the_same_bytes_after_the_signals_change(self):
        direct = self.run_host("run", "calls.txt")
        code, out, err, files = self.run_host("run", "calls.txt", recorder="rec.jsonl")
        self.assertEqual((code, out, files), direct[0:2] + (direct[3],), "the recorder must be invisible")
        self.assertEqual(err, "")
        self.assertEqual(set(files), set(OUTPUTS))

        self.write("sim.ini", CHANGED)
        self.assertNotEqual(self.run_host("run", "calls.txt")[1], out, "the signals must matter")
        code, replayed, err, replayed_files = self.run_host("run", "calls.txt", replay="rec.jsonl")
        self.assertEqual(code, 0, err)
        self.assertEqual(replayed, out)
        self.assertEqual(replayed_files, files)
        calls = len(self.read("rec.jsonl").splitlines()) - 1
        self.assertIn(f"kalvesta-sim: replay rec.jsonl: {calls} calls replayed, 0 mismatched, 0 skipped, "
                      "0 recorded calls not reached", err)

    def test_a_strict_mismatch_fails_that_call_and_names_the_line(self):
        self.record_session()
        self.write("changed.txt", SESSION.replace("_VOLTMETRE_START 1 0 0", "_VOLTMETRE_START 1 5 0"))
        code, out, err, _ = self.run_host("--keep-going", "run", "changed.txt", replay="rec.jsonl")
        self.assertEqual(code, 1)
        self.assertIn("_VOLTMETRE_START 1 5 0 0 0 0 -> 254", out)
        self.assertRegex(err, r"kalvesta-sim: replay rec.jsonl:\d+: expected SendMeasBoardCmd \(class 1, code 1, "
                              r"marker 0xaa, timeout \d+, data size 20, payload 0000000000000000.*\), got "
                              r"SendMeasBoardCmd \(class 1, code 1, .*payload 0500000000000000")
        self.assertIn("1 mismatched, 0 skipped, 0 recorded calls not reached", err)
        self.assertIn("_VOLTMETRE_RESULTATS 1 -> 0", out, "the calls after it still replay")

    def test_lenient_skips_what_the_host_left_out_and_counts_it(self):
        self.record_session()
        self.write("sim.ini", CHANGED + "replay.match = lenient\n")
        self.write("shorter.txt", SESSION.replace("_AMPEREMETRE_RESULTATS 2\n", ""))
        code, out, err, _ = self.run_host("run", "shorter.txt", replay="rec.jsonl")
        self.assertEqual(code, 0, err)
        self.assertIn("0 mismatched, 2 skipped, 0 recorded calls not reached", err)

    def test_a_recording_left_unconsumed_is_counted(self):
        self.record_session()
        self.write("first.txt", "\n".join(SESSION.splitlines()[:4]) + "\n")
        code, out, err, _ = self.run_host("run", "first.txt", replay="rec.jsonl")
        self.assertEqual(code, 0, err)
        calls = len(self.read("rec.jsonl").splitlines()) - 1
        # Load, enumerate, initialise, the tool's _INFO_APPLI (the board's name, for its
        # description), four exchanges of a send and a fetch but the start's one send; then the
        # clean-up, which strict replay finds in place of the next exchange.
        replayed = 3 + 2 + 4 * 2 - 1
        self.assertIn(f"{replayed} calls replayed, 1 mismatched, 0 skipped, {calls - replayed - 2} recorded calls "
                      "not reached", err)

    def test_a_damaged_recording_is_said_and_the_calls_before_it_replay(self):
        out, _ = self.record_session()
        text = self.read("rec.jsonl")
        lines = text.splitlines()
        with open(self.path("cut.jsonl"), "wb") as f:
            f.write(text[:len(text) - len(lines[-1]) // 2 - 1])  # the last line cut in the middle
        code, replayed, err, _ = self.run_host("run", "calls.txt", replay="cut.jsonl")
        self.assertIn(f"kalvesta-sim: replay cut.jsonl:{len(lines)}: the last line is cut short (a recording "
                      f"ended mid-line); the {len(lines) - 2} calls before it replay", err)
        self.assertEqual(replayed, out)

    def test_an_unwritable_recording_leaves_the_calls_alone_and_is_said_once(self):
        direct = self.run_host("run", "calls.txt")
        code, out, err, files = self.run_host("run", "calls.txt", recorder=os.path.join("no-such-dir", "rec.jsonl"))
        self.assertEqual((code, out, files), direct[0:2] + (direct[3],))
        self.assertEqual(len(re.findall("kalvesta-record: cannot create the recording", err)), 1, err)

    def test_a_missing_real_driver_fails_the_board_start_and_is_said_once(self):
        code, out, err, _ = self.run_host("call", "_INFO_BOOT", recorder="rec.jsonl",
                                          extra_env={"DRIVER": native(self.path("missing-driver"))})
        self.assertEqual(code, 1)
        self.assertEqual(len(re.findall("kalvesta-record: the real driver .*missing-driver cannot be used", err)), 1,
                         err)
        self.assertFalse(os.path.exists(self.path("rec.jsonl")))

    def test_a_taken_name_gives_a_recording_per_process(self):
        self.record_session()
        self.record_session()
        recordings = sorted(n for n in os.listdir(self.dir) if n.startswith("rec."))
        self.assertEqual(len(recordings), 2, recordings)
        self.assertRegex(recordings[0], r"^rec\.\d+\.jsonl$")
        self.assertEqual(self.read(recordings[0]).count(b"\n"), self.read("rec.jsonl").count(b"\n"))

    def test_the_recording_names_the_description_it_was_made_with(self):
        description = native(os.path.join(SIM_DIR, "TARVION-SIM.board.json"))
        self.write("scope.txt", "_SCOPE_INIT_ACQUIS 1 0 100 0 0 0\n_SCOPE_RESULTATS 1\n")
        code, out, err, _ = self.run_host("run", "scope.txt", recorder="rec.jsonl",
                                          extra_env={"KALVESTA_BOARD_DESCRIPTION": description})
        self.assertEqual(code, 0, out + err)
        self.assertIn("header says (TARVION-SIM): 100 samples announced", out)
        header = json.loads(self.read("rec.jsonl").splitlines()[0])
        self.assertTrue(header["board_description"].endswith("TARVION-SIM.board.json"), header)
        # decode takes it from the recording: the plot holds the 100 samples announced.
        code, out, err, _ = self.run_host("decode", "rec.jsonl", "--plot", "scope.svg")
        self.assertEqual(code, 0, err)
        self.assertIn("board description ", out.splitlines()[0])
        self.assertIn("channel 1: 100 samples", out)

    def test_decode_names_every_export_of_the_session(self):
        self.record_session()
        code, out, err, _ = self.run_host("--card", "USB", "decode", "rec.jsonl", "--plot", "rolling.svg",
                                          "--csv", "table.csv")
        self.assertEqual(code, 0, err)
        exports = re.findall(r"^\s*\d+\s+[\d.]+\s+(_\S+(?: ch[12])?)", out, re.M)
        expected = ["_INFO_APPLI"]  # asked by the tool after the start: the board names itself
        for line in SESSION.splitlines():
            name, *words = line.split()
            repeat = int(words[words.index("--repeat") + 1]) if "--repeat" in words else 1
            channel = {"_VOLTMETRE_START": " ch1", "_VOLTMETRE_RESULTATS": " ch1", "_AMPEREMETRE_RESULTATS": " ch2"}
            expected += [name + channel.get(name, "")] * repeat
        self.assertEqual(exports, expected, out)
        self.assertIn("plot of line", out)
        with open(self.path("rolling.svg")) as f:
            self.assertIn("<polyline", f.read())


def recorder_lines(stderr):
    """What the recorder and the virtual board said, from standard error or, under Wine, the
    debug output."""
    lines = []
    for line in stderr.splitlines():
        m = re.search(r'OutputDebugStringA "(.*)"', line)
        text = m[1].replace("\\n", "") if m else line
        if text.startswith(("kalvesta-record:", "kalvesta-sim:", "kalvesta-cli:")):
            lines.append(text)
    return "\n".join(lines) + ("\n" if lines else "")


if __name__ == "__main__":
    PLATFORM = sys.argv[1]
    if PLATFORM == "linux":
        CLI, SIM_DIR, RECORD_DIR, LIB_DIR = sys.argv[2:6]
    else:
        RUNNER, CLI, SIM_DIR, RECORD_DIR = [sys.argv[2]], sys.argv[3], sys.argv[4], sys.argv[5]
    unittest.main(argv=sys.argv[:1], verbosity=2)
