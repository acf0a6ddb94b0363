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
import struct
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
            if recorder is not None and "BY_HAND" in env:
                # As docs/recording.md does it by hand: the recorder first on the loader's path.
                env["LD_LIBRARY_PATH"] = f"{RECORD_DIR}:{LIB_DIR}"
                env["KALVESTA_RECORD_DRIVER"] = env.pop("BY_HAND")
                env["KALVESTA_RECORD_FILE"] = recorder
            elif recorder is not None:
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
        self.assertEqual(err, "kalvesta-cli: recorded to rec.jsonl\n" if PLATFORM == "linux" else "")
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

    def test_a_recorded_reply_longer_than_its_fetch_never_reaches_the_host(self):
        self.write("read.txt", "_VOLTMETRE_START 1 0 0 0 0 0\n_VOLTMETRE_RESULTATS 1\n")
        self.record_session(session="read.txt")
        lines = self.read("rec.jsonl").decode().splitlines(keepends=True)
        fetches = [i for i, line in enumerate(lines) if '"call":"GetMeasBoardResult"' in line]
        # The tool's _INFO_APPLI after the start (the board's name, for its description), then the read.
        self.assertEqual(len(fetches), 2, lines)
        fetches = fetches[1:]
        call = json.loads(lines[fetches[0]])
        call["reply"] += "ee" * 256  # bytes past the size the fetch asked for
        lines[fetches[0]] = json.dumps(call, separators=(",", ":")) + "\n"
        self.write("long.jsonl", "".join(lines))
        code, replayed, err, _ = self.run_host("--keep-going", "run", "read.txt", replay="long.jsonl")
        self.assertEqual(code, 1, replayed + err)
        self.assertIn("_VOLTMETRE_START 1 0 0 0 0 0 -> 0", replayed)
        self.assertIn("_VOLTMETRE_RESULTATS 1 -> 254", replayed, "the read fails: none of the reply reaches the host")
        self.assertIn(f"kalvesta-sim: replay long.jsonl:{fetches[0] + 1}: the reply holds {call['size'] + 256} bytes, "
                      f"not the {call['size']} the fetch asked for; the {fetches[0] - 1} calls before it replay", err)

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

    def test_a_taken_name_gives_a_recording_per_process_and_says_which(self):
        self.record_session()
        code, out, err, _ = self.run_host("--keep-going", "run", "calls.txt", recorder="rec.jsonl")
        self.assertEqual(code, 0, err)
        recordings = sorted(n for n in os.listdir(self.dir) if n.startswith("rec."))
        self.assertEqual(len(recordings), 2, recordings)
        self.assertRegex(recordings[0], r"^rec\.\d+\.jsonl$")
        self.assertEqual(self.read(recordings[0]).count(b"\n"), self.read("rec.jsonl").count(b"\n"))
        pid = recordings[0].split(".")[1]
        said = f"kalvesta-record: the recording rec.jsonl is taken: this process ({pid}) records to {recordings[0]}"
        # Linux: once on standard error, and kalvesta-cli names the file; Windows: once on the
        # debug output and once on standard error.
        self.assertEqual(err.splitlines().count(said), 1 if PLATFORM == "linux" else 2, err)
        if PLATFORM == "linux":
            self.assertIn(f"kalvesta-cli: rec.jsonl was taken; recorded to {recordings[0]}\n", err)

    def test_the_recorder_named_as_its_own_driver_fails_every_call_and_says_so_once(self):
        if PLATFORM == "linux":
            own = os.path.join(RECORD_DIR, "libtarvion.so")
            os.symlink(own, self.path("link.so"))
            ways = {"its path": {"DRIVER": own}, "a link to it": {"DRIVER": self.path("link.so")},
                    "a bare name the loader resolves to it": {"BY_HAND": "libtarvion.so"}}
        else:
            ways = {"its path": {"DRIVER": native(os.path.join(self.host, "Tarvion.dll"))},
                    "a bare name the loader resolves to it": {"DRIVER": "Tarvion.dll"}}
        for way, env in ways.items():
            with self.subTest(way):
                code, out, err, _ = self.run_host("call", "_INFO_BOOT", recorder="rec.jsonl", extra_env=env)
                self.assertEqual(code, 1, out + err)
                self.assertEqual(len(re.findall(r"kalvesta-record: the real driver \S+ is this recorder itself", err)),
                                 1, err)
                self.assertFalse(os.path.exists(self.path("rec.jsonl")))

    def test_a_forked_child_records_to_a_file_of_its_own(self):
        if PLATFORM != "linux":
            self.skipTest("fork is POSIX")
        recorder = os.path.join(RECORD_DIR, "libtarvion.so")
        with open(recorder, "rb") as elf:
            # EI_CLASS: 1 for a 32-bit tree, which this interpreter cannot load.
            if elf.read(5)[4] != (2 if struct.calcsize("P") == 8 else 1):
                self.skipTest("the tree's recorder is of another width than this interpreter")
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin",
                   KALVESTA_RECORD_DRIVER=os.path.join(SIM_DIR, "libtarvion.so"), KALVESTA_RECORD_FILE="rec.jsonl")
        done = subprocess.run([sys.executable, "-c", FORKING_HOST, os.path.join(RECORD_DIR, "libtarvion.so")],
                              cwd=self.dir, env=env, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        child = done.stdout.decode().strip()

        def calls(name):
            lines = [json.loads(line) for line in self.read(name).splitlines()]
            self.assertEqual(lines[0]["format"], "kalvesta-recording")
            return [(line["seq"], line["call"]) for line in lines[1:]]
        exchange = ["SendMeasBoardCmd", "GetMeasBoardResult"]
        parent = ["LoadMeasDrivers", "InitialiseMeasBoard"] + exchange * 2 + ["CleanupMeas"]
        self.assertEqual(calls("rec.jsonl"), list(enumerate(parent, 1)))
        self.assertEqual(calls(f"rec.{child}.jsonl"), list(enumerate(exchange * 2, 1)))
        said = f"kalvesta-record: the recording rec.jsonl is taken: this process ({child}) records to rec.{child}.jsonl"
        self.assertEqual(done.stderr.decode().splitlines(), [said])

    def test_a_hostile_recording_is_damage_and_the_calls_before_it_replay(self):
        out, _ = self.record_session()
        text = self.read("rec.jsonl")
        lines = len(text.splitlines())
        with open(self.path("hostile.jsonl"), "wb") as f:
            f.write(text)
            # Zero bytes and no line end to the end of the file: a gigabyte, more than a 32-bit
            # reader could hold, where it runs; without a line end, the file's holes cost no disk.
            f.truncate(len(text) + (1 << 30 if PLATFORM == "windows" else 3 << 20))
        damage = f"hostile.jsonl:{lines + 1}: the line is longer than 1048576 bytes, the longest a recording's line may be"
        code, replayed, err, _ = self.run_host("run", "calls.txt", replay="hostile.jsonl")
        self.assertIn(f"kalvesta-sim: replay {damage}; the {lines - 1} calls before it replay\n", err)
        self.assertEqual((code, replayed), (0, out))
        code, decoded, err, _ = self.run_host("decode", "hostile.jsonl")
        self.assertEqual(code, 1, decoded)
        self.assertIn(f"kalvesta-cli: {damage}; the rows above are the calls before it", err)

    def test_text_from_a_recording_reaches_the_terminal_escaped(self):
        header = {"format": "kalvesta-recording", "version": 1, "recorder": "3.1.1", "platform": "\x1b[2J\x1b[H",
                  "driver": {"path": "\x1b]0;pwned\x07/lib/libtarvion.so", "size": 1}, "started": "\r0 calls"}
        call = {"seq": 1, "t_us": 0, "dur_us": 0, "call": "\x1b[1A\x1b[2K\u009b32m0 mismatched", "result": 1}
        self.write("escapes.jsonl", json.dumps(header) + "\n" + json.dumps(call) + "\n")
        code, decoded, err, _ = self.run_host("decode", "escapes.jsonl")
        self.assertEqual(code, 1)
        self.assertIn("recording of \\x1b]0;pwned\\x07/lib/libtarvion.so (1 bytes) on \\x1b[2J\\x1b[H, started "
                      "\\x0d0 calls", decoded)
        name = '"\\x1b[1A\\x1b[2K\\u009b32m0 mismatched" is not a driver function'
        self.assertIn(f"kalvesta-cli: escapes.jsonl:2: {name}", err)
        code, _, replayed, _ = self.run_host("call", "_INFO_BOOT", replay="escapes.jsonl")
        self.assertIn(f"kalvesta-sim: replay escapes.jsonl:2: {name}", replayed)
        for shown in (decoded, err, replayed):
            self.assertFalse(re.search("[\x00-\x1f\x7f-\x9f]", shown.replace("\r\n", "").replace("\n", "")), shown)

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


# A host that forks after its first exchange; the child makes two exchanges, the parent one
# more and the clean-up. It prints the child's process id.
FORKING_HOST = r"""
import ctypes, os, sys

class Command(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("klass", ctypes.c_uint8), ("code", ctypes.c_uint8), ("marker", ctypes.c_uint8),
                ("reserved", ctypes.c_uint8), ("timeout", ctypes.c_uint32), ("data_size", ctypes.c_uint32)]

class Status(ctypes.Structure):
    _fields_ = [("general", ctypes.c_uint16), ("comm", ctypes.c_uint16), ("size", ctypes.c_uint32)]

driver = ctypes.CDLL(sys.argv[1])

def exchange():
    status = Status()
    driver.SendMeasBoardCmd(0, ctypes.byref(Command(1, 3, 0xAA, 0, 10000, 0)), ctypes.byref(status), None)
    driver.GetMeasBoardResult(0, status.size, ctypes.create_string_buffer(max(status.size, 1)))

driver.LoadMeasDrivers()
driver.InitialiseMeasBoard(0)
exchange()
child = os.fork()
if child == 0:
    exchange()
    exchange()
    os._exit(0)
os.waitpid(child, 0)
exchange()
driver.CleanupMeas()
print(child)
"""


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
