#!/usr/bin/env python3
"""kalvesta-cli run as a process against the virtual board.

usage: cli_test.py GROUP DEF_FILE -- CLI_COMMAND...
GROUP is one of the test classes below; CLI_COMMAND runs kalvesta-cli (under Wine for the
Windows build). Every case runs in a scratch directory with a configuration of its own.
"""
import csv
import json
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sigrok_readback import read_session  # noqa: E402

SIM_DESCRIPTION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "drivers", "sim",
                               "TARVION-SIM.board.json")

CLI = []
DEF_FILE = ""

QUIET_SINE_FREE = """
ch1.dc = 1.5
ch1.amplitude = 0
ch1.noise = 0
ch2.dc = -0.25
ch2.amplitude = 0
ch2.noise = 0
"""


class CliCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="kalvesta-cli-")
        self.config("")

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def config(self, text):
        with open(self.path("sim.ini"), "w") as f:
            f.write(text)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)

    def cli(self, *args, **environment):
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin", **environment)
        done = subprocess.run(CLI + list(args), cwd=self.dir.name, env=env, capture_output=True,
                              text=True, timeout=120)
        return done.returncode, done.stdout, done.stderr

    def ok(self, *args):
        code, out, err = self.cli(*args)
        self.assertEqual(code, 0, f"{args}\nstdout:\n{out}\nstderr:\n{err}")
        return out

    def summary(self, out, channel):
        """The printed summary of a channel: count, min, max and the first values."""
        m = re.search(rf"channel {channel}: (\d+) samples, min (-?\d+), max (-?\d+), mean \S+, first((?: -?\d+)+)", out)
        self.assertIsNotNone(m, out)
        return int(m[1]), int(m[2]), int(m[3]), [int(v) for v in m[4].split()]

    def read_csv(self, name):
        with open(self.path(name), newline="") as f:
            rows = list(csv.reader(f))
        return rows[0], rows[1:]


class Usage(CliCase):
    """Wrong usage: one line on standard error, exit status 2, the board left alone."""

    CASES = [
        (["call", "_NO_SUCH_EXPORT"], "unknown export"),
        (["call", "VOLTMETRE_RESULTAT", "1"], "did you mean _VOLTMETRE_RESULTATS"),
        (["help", "SCOPE_RESULTAT"], "did you mean _SCOPE_RESULTATS"),
        (["help", "_SCOPE_RUN", "1"], "help takes one export's name"),
        (["call", "_VOLTMETRE_START", "1", "0", "0"], "takes 6 arguments, not 3"),
        (["call", "_VOLTMETRE_START", "1", "0", "0", "0", "0", "0", "0"], "takes 6 arguments, not 7"),
        (["call", "_VOLTMETRE_START", "1", "0", "x", "0", "0", "0"], "'x' is not a 32-bit integer"),
        (["call", "_VOLTMETRE_START", "1", "0", "1.5", "0", "0", "0"], "'1.5' is not a 32-bit integer"),
        (["call", "_SCOPE_RUN", "4294967296"], "not a 32-bit integer"),
        (["call", "_WRITE_EEPROM", "1,300"], "byte values"),
        (["call", "_SCOPE_RESULTATS", "1", "--csv", "no-such-dir/x.csv"], "cannot write 'no-such-dir/x.csv'"),
        (["call", "_SCOPE_RESULTATS", "1", "--plot", "no-such-dir/x.svg"], "cannot write 'no-such-dir/x.svg'"),
        (["call", "_VOLTMETRE_RESULTATS", "1", "--csv", "x.csv"], "fills no record"),
        (["call", "_SCOPE_RESULTATS", "1", "--repeat", "0"], "--repeat needs a count"),
        # The board takes one byte of each: the library would send 260 as 4 and 300 as 44.
        (["call", "_READ_EEPROM", "0", "260"], "the board takes one byte of length (0 to 255), not 260"),
        (["call", "_READ_EEPROM", "300", "2"], "the board takes one byte of address (0 to 255), not 300"),
        (["call", "_SCOPE_RESULTATS", "1", "--csv", "x.svg", "--plot", "./x.svg"], "name the same file"),
        (["call", "_SCOPE_RESULTATS", "1", "--plot", "x.png"], "name the file FILE.svg, not 'x.png'"),
        (["call", "_SCOPE_RESULTATS", "1", "--sigrok", "x.csv"], "name the file FILE.sr, not 'x.csv'"),
        (["call", "_SCOPE_RESULTATS", "1", "--csv", "x.sr", "--sigrok", "./x.sr"],
         "--csv and --sigrok name the same file 'x.sr'"),
        (["call", "_SCOPE_RESULTATS", "1", "--sigrok", "no-such-dir/x.sr"], "cannot write 'no-such-dir/x.sr'"),
        (["call", "_VOLTMETRE_RESULTATS", "1", "--sigrok", "x.sr"], "--csv, --plot and --sigrok need a block"),
        # One session is one capture: repeated block reads are captures of their own.
        (["call", "_SCOPE_RESULTATS_V1V2", "--repeat", "2", "--sigrok", "x.sr"], "with --repeat, only of a rolling read"),
        (["--card", "usb", "call", "_INFO_BOOT"], "--card takes ISA, USB or USB_JOV, not 'usb'"),
        (["--card", "FOO", "call", "_INFO_BOOT"], "--card takes ISA, USB or USB_JOV, not 'FOO'"),
        (["--board-file", "no-such.board.json", "call", "_INFO_BOOT"], "no-such.board.json: cannot be read"),
        (["decode", "x.jsonl", "--plot", "x.png"], "name the file FILE.svg"),
        (["call", "_SCOPE_RESULTATS", "1", "--frobnicate"], "unknown option"),
        (["run", "no-such-file.txt"], "cannot read"),
        (["run", "."], "cannot read '.': it is a directory"),
        (["call", "_SCOPE_RESULTATS", "1", "--repeat", "1000001"], "--repeat needs a count from 1 to 1000000"),
        (["run"], "run takes one file"),
        (["call"], "no export named (call NAME ARG...; kalvesta-cli list shows them all)"),
        (["frobnicate"], "unknown command"),
    ]

    def test_each_mistake_is_one_line_and_status_2(self):
        for args, message in self.CASES:
            with self.subTest(args=args):
                code, out, err = self.cli(*args)
                self.assertEqual(code, 2, err)
                self.assertEqual(len(err.strip().splitlines()), 1, err)
                self.assertIn(message, err)
                self.assertEqual(out, "")

    def test_decode_refuses_a_file_that_is_no_recording_in_one_line(self):
        for text, message in [("", "x.jsonl: empty, not a recording"),
                              ("_INFO_BOOT\n", "x.jsonl:1: not valid JSON"),
                              ('{"a": 1}\n', 'x.jsonl:1: not a recording (the first line has no "format"')]:
            with self.subTest(text=text):
                self.write("x.jsonl", text)
                code, out, err = self.cli("decode", "x.jsonl")
                self.assertEqual((code, out), (2, ""))
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn(message, err)

    def test_a_closed_pipe_ends_the_tool_quietly(self):
        # Far more than a pipe holds; SIGPIPE ignored, as a host that reads and stops may leave it.
        self.write("calls.txt", "_INFO_BOOT\n" * 1500)
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
        tool = subprocess.Popen(CLI + ["run", "calls.txt"], cwd=self.dir.name, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, restore_signals=False)
        first = tool.stdout.readline()
        tool.stdout.close()
        err = tool.stderr.read()
        self.assertEqual(tool.wait(timeout=300), 1)
        self.assertIn(b"_INFO_BOOT", first)
        self.assertEqual(err, b"")

    def test_bad_lines_stop_a_run_before_the_board_is_used(self):
        # The first line would write the EEPROM; nothing runs because lines 3 and 5 are wrong,
        # and both are said, one line each.
        self.write("calls.txt", "_WRITE_EEPROM 0,1,42\n# a comment\n_VOLTMETRE_RESULTATS one\n"
                                "_INFO_BOOT\nvoltmetre_strat 1\n")
        code, out, err = self.cli("run", "calls.txt")
        self.assertEqual(code, 2)
        lines = err.strip().splitlines()
        self.assertEqual(len(lines), 2, err)
        self.assertIn("calls.txt:3: _VOLTMETRE_RESULTATS: 'one' is not a 32-bit integer", lines[0])
        self.assertIn("calls.txt:5: unknown export 'voltmetre_strat' (did you mean _VOLTMETRE_START", lines[1])
        self.assertEqual(out, "")
        self.assertFalse(os.path.exists(self.path("eeprom.bin")))


class Results(CliCase):
    """A call's printed result code, its meaning and what it filled; status 1 on failure."""

    def test_voltmeter_words_are_printed_with_unwritten_ones_marked(self):
        self.config(QUIET_SINE_FREE)
        out = self.ok("call", "_VOLTMETRE_RESULTATS", "1")
        self.assertIn("_VOLTMETRE_RESULTATS 1 -> 0 (KALVESTA_OK: success)", out)
        # The virtual board's description: microvolts, the counter, the channel left raw.
        self.assertIn("result word 0: 1500000 (voltage: 1.5 V)\n", out)
        self.assertIn("result word 4: 1 (reads since the start)\n", out)
        self.assertIn("result word 5: 1 (raw)\n", out)
        raw = self.ok("--board-file", "none", "call", "_VOLTMETRE_RESULTATS", "1")
        self.assertIn("result word 0: 1500000 (raw)\n", raw)
        self.assertNotIn(" V)", raw)
        out = self.ok("call", "_OHMMETRE_RESULTATS")
        self.assertEqual(len(re.findall(r"result word \d+:", out)), 6)

    def test_short_reply_leaves_words_unwritten(self):
        self.config("fault.measure.4 = short\n")
        out = self.ok("call", "_VOLTMETRE_RESULTATS", "2")
        self.assertIn("result word 8: (not written)", out)

    def test_texts_bytes_and_driver_count(self):
        self.assertIn('text: "TARVION-SIM/BOOT/1.0"', self.ok("call", "_INFO_BOOT"))
        out = self.ok("call", "_AUTOTEST_RAM", "null")
        self.assertIn("-> 1 (board status 1: success)", out)
        self.assertIn('"RAM OK 65536"', out)
        self.assertIn("drivers found: 1", self.ok("call", "_WAITBOARDINIT", "0", "0"))

    FAILURES = [
        ("", ["_VOLTMETRE_START", "3", "0", "0", "0", "0", "0"], "-> 250 (KALVESTA_BAD_ARGUMENT"),
        ("", ["_SCOPE_RUN", "3"], "-> 250 (KALVESTA_BAD_ARGUMENT"),
        ("fault.measure.3 = status 7\n", ["_VOLTMETRE_RESULTATS", "1"], "-> 7 (board status 7, passed through"),
        ("fault.measure.37 = send\n", ["_SCOPE_RESULTATS", "1"], "-> 254 (KALVESTA_EXCHANGE_FAILED"),
        ("fault.system.9 = fetch\n", ["_READ_EEPROM", "0", "4"], "-> 254 (KALVESTA_EXCHANGE_FAILED"),
    ]

    def test_boards_lists_each_board_with_its_texts(self):
        self.config("boards = 2\ncard = USB\n")
        out = self.ok("boards")
        self.assertTrue(out.startswith("2 board drivers found; each started as card USB\n"), out)
        for board in ("board 0:\n", "board 1:\n"):
            self.assertIn(board, out)
        self.assertEqual(out.count('text: "TARVION-SIM/APPLI/3.1/USB"'), 2)
        self.assertEqual(out.count("_INFO_APPLI_ENCOURS -> 0"), 2)
        self.config("boards = 0\n")
        code, out, err = self.cli("boards")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("no board found: _WAITBOARDINIT -> 254 (0 drivers found)", err)

    def test_a_failing_call_prints_its_code_and_exits_1(self):
        for config, call, expected in self.FAILURES:
            with self.subTest(call=call, config=config):
                self.config(config)
                code, out, err = self.cli("call", *call)
                self.assertEqual(code, 1, out + err)
                self.assertIn(expected, out)
                self.assertNotIn("result word", out)

    def test_no_board_is_a_failure_not_a_usage_error(self):
        self.config("boards = 0\n")
        code, out, err = self.cli("call", "_INFO_BOOT")
        self.assertEqual(code, 1)
        self.assertIn("_WAITBOARDINIT -> 254", err)

    def test_a_failed_board_start_leaves_no_files(self):
        self.config("boards = 0\n")
        code, _, _ = self.cli("call", "_SCOPE_RESULTATS", "1", "--csv", "x.csv", "--plot", "x.svg", "--sigrok", "x.sr")
        self.assertEqual(code, 1)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["sim.ini"])

    def test_an_output_error_is_a_failure(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
        for args in (["call", "_INFO_BOOT"], ["list"]):
            with self.subTest(args=args), open("/dev/full", "w") as full:
                done = subprocess.run(CLI + args, cwd=self.dir.name, env=env, stdout=full,
                                      stderr=subprocess.PIPE, text=True, timeout=120)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn("cannot write to standard output", done.stderr)

    def test_eeprom_read_shows_the_length_asked_for(self):
        self.ok("call", "_WRITE_EEPROM", "0,4,1,0,0,0")
        self.assertIn("bytes (4 bytes): 01 00 00 00", self.ok("call", "_READ_EEPROM", "0", "4"))
        self.assertIn("bytes (255 bytes):", self.ok("call", "_READ_EEPROM", "0", "255"))

    def test_block_samples_are_those_the_header_announces(self):
        # The header announces 100 samples; the other 900 of the block were never sent.
        self.write("scope.txt", "_SCOPE_INIT_ACQUIS 1 0 100 0 0 0\n_SCOPE_RESULTATS 1 --csv s.csv\n")
        out = self.ok("run", "scope.txt")
        self.assertEqual(self.summary(out, 1)[0], 100)
        self.assertIn("header says (TARVION-SIM): 100 samples announced, period 100 \u00b5s", out)
        self.assertEqual(len(self.read_csv("s.csv")[1]), 100)
        # Without a description nothing says which word counts: the whole block, raw.
        raw = self.ok("--board-file", "none", "run", "scope.txt")
        self.assertEqual(self.summary(raw, 1)[0], 1000)
        self.assertIn("(raw: no board description)", raw)

    def test_a_board_that_names_no_description_is_raw(self):
        self.config("fault.system.250 = fetch\n")  # _INFO_APPLI fails: the board is not known
        out = self.ok("call", "_VOLTMETRE_RESULTATS", "1")
        self.assertIn("result word 0:", out)
        self.assertNotIn(" V)", out)

    def test_card_kind_is_the_last_good_line_of_the_configuration(self):
        # The virtual board keeps USB; so must the tool, or it reads the counts from the
        # ISA positions.
        for config in ("card = USB\ncard = usb_jov\n", "\ufeffcard = USB\n"):
            with self.subTest(config=config):
                with open(self.path("sim.ini"), "w", encoding="utf-8") as f:
                    f.write(config + "rolling_chunk = 70\n")
                self.write("roll.txt", "_START_ROLLING 1 0 0 0\n_ROLLING_RESULTATS 1\n")
                out = self.ok("run", "roll.txt")
                self.assertEqual(self.summary(out, 1)[0], 70)

    def test_a_card_other_than_the_boards_is_said_once(self):
        # The default configuration answers as ISA; the tool's default card follows it. On
        # Windows the board says it on the debug output too, the one way out of the 64-bit
        # bridge's helper, which Wine shows on standard error.
        windows = os.path.basename(CLI[0]).startswith("wine-run")
        said_as = ('OutputDebugStringA "' if windows else "") + "kalvesta-sim: started as a USB card, but this " \
                  "board answers as ISA"
        for args, said in ((["--card", "USB"], 1), (["--card", "ISA"], 0), ([], 0)):
            with self.subTest(args=args):
                code, _, err = self.cli(*args, "call", "_ROLLING_RESULTATS_V1V2", "--repeat", "2",
                                        **({"WINEDEBUG": "-all,warn+debugstr"} if windows else {}))
                self.assertEqual(code, 0, err)
                self.assertEqual(err.count(said_as), said, err)

    def test_list_names_every_export_of_the_library(self):
        with open(DEF_FILE) as f:
            names = set(re.findall(r"^[;\s]*(_[A-Z0-9_]+)\b[^@\n]*@\d+", f.read(), re.M))
        self.assertEqual(len(names), 103)
        listed = self.ok("list").splitlines()
        self.assertEqual({line.split()[0] for line in listed}, names)
        self.assertIn("_CALIBRAGE_RT CHANNEL WORD WORD  -> 9 result words", listed)


class Records(CliCase):
    """--csv and --plot: well-formed files holding exactly the record's samples."""

    def check_svg(self, name, channels, x_title="time (ms)", y_title="raw"):
        root = ET.parse(self.path(name)).getroot()
        ns = {"s": "http://www.w3.org/2000/svg"}
        texts = [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")]
        self.assertIn(x_title, texts)
        self.assertIn(y_title, texts)
        # Every legend ends inside the picture (at most 7.5 pixels a character of 12-pixel text).
        width = float(root.get("viewBox").split()[2])
        for t in root.iter("{http://www.w3.org/2000/svg}text"):
            if t.text.startswith("channel ") and t.get("text-anchor") is None:
                self.assertLessEqual(float(t.get("x")) + 7.5 * len(t.text), width, t.text)
        lines = root.findall("s:polyline", ns)
        self.assertEqual(len(lines), len(channels))
        for line, count in zip(lines, channels):
            self.assertEqual(len(line.get("points").split()), count)
        return lines

    def test_two_channel_scope_capture(self):
        out = self.ok("call", "_SCOPE_RESULTATS_V1V2", "--csv", "scope.csv", "--plot", "scope.svg")
        header, rows = self.read_csv("scope.csv")
        self.assertEqual(header, ["read", "index", "channel_1", "channel_2"])
        self.assertEqual(len(rows), 500)
        for channel in (1, 2):
            values = [int(r[channel + 1]) for r in rows]
            count, low, high, first = self.summary(out, channel)
            self.assertEqual((count, low, high), (len(values), min(values), max(values)))
            self.assertEqual(first, values[:len(first)])
        # The default sines: 1 V on channel 1, 0.25 V around 0.5 V on channel 2, in millivolts.
        self.assertGreater(max(int(r[2]) for r in rows), 900)
        self.assertLess(min(int(r[3]) for r in rows), 300)
        self.check_svg("scope.svg", [500, 500])

    def test_constant_signal_reaches_the_file_unchanged(self):
        self.config(QUIET_SINE_FREE)
        self.ok("call", "_SCOPE_RESULTATS", "2", "--csv", "ch2.csv", "--plot", "ch2.svg")
        header, rows = self.read_csv("ch2.csv")
        self.assertEqual(header, ["read", "index", "channel_1"])
        self.assertEqual({r[2] for r in rows}, {"-250"})
        self.assertEqual([int(r[1]) for r in rows], list(range(1000)))
        (line,) = self.check_svg("ch2.svg", [1000])
        self.assertEqual(len({p.split(",")[1] for p in line.get("points").split()}), 1)


    def test_axes_from_the_record_header(self):
        # Where the copied header words hold the period and the unit, the axes show them.
        cases = [
            ("ISA scope, 4 header words: no unit", "ISA", ["_SCOPE_RESULTATS_V1V2"], [500, 500], "time (ms)",
             "raw", "channel 1 (500 samples, raw)"),
            ("USB scope, 6 header words", "USB", ["_SCOPE_RESULTATS_V1V2"], [500, 500], "time (ms)", "voltage (mV)",
             "channel 2 (500 samples, mV)"),
            ("ISA current scope, 4 header words", "ISA", ["_SCOPE_AMP_RESULTATS_V1V2"], [500, 500], "time (ms)",
             "raw", "channel 2 (500 samples, raw)"),
            # The board captures both channels (500 samples each); the header announces 500.
            ("7 header words on any card", "ISA", ["_SCOPE_RESULT_MEASURE"], [500], "time (ms)", "voltage (mV)",
             "channel 1 (500 samples, mV)"),
            ("ISA rolling, unit in word 6, two reads", "ISA", ["_ROLLING_RESULTATS_V1V2", "--repeat", "2"],
             [100, 100, 100, 100], "time (ms)", "voltage (mV)", "channel 1 (200 samples, mV, 2 reads)"),
            ("USB_JOV rolling, unit in word 5", "USB_JOV", ["_ROLLING_RESULTATS_V1V2"], [100, 100], "time (ms)",
             "voltage (mV)", "channel 2 (100 samples, mV)"),
            ("transponder bytes", "USB", ["_READ_TRANSPONDEUR", "0"], [4000], "sample index", "raw",
             "channel 1 (4000 samples, raw)"),
            ("no description: raw, by sample index", "USB", ["--board-file", "none", "_SCOPE_RESULTATS_V1V2"],
             [500, 500], "sample index", "raw", "channel 2 (500 samples, raw)"),
        ]
        for name, card, call, channels, x_title, y_title, legend in cases:
            with self.subTest(name):
                self.config(f"card = {card}\n")
                options = call[:2] if call[0] == "--board-file" else []
                self.ok(*options, "call", *call[len(options):], "--plot", "p.svg")
                root = ET.parse(self.path("p.svg")).getroot()
                texts = [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")]
                self.assertIn(legend, texts)
                if call[0] != "_READ_TRANSPONDEUR":
                    self.check_svg("p.svg", channels, x_title, y_title)

    def test_one_sample_is_drawn_as_a_point(self):
        self.write("one.txt", "_START_ROLLING_V1V2 0 1 0 0 0\n_ROLLING_RESULTATS_V1V2 --plot one.svg\n")
        code, out, err = self.cli("run", "one.txt")
        self.assertEqual(code, 0, out + err)
        root = ET.parse(self.path("one.svg")).getroot()
        points = root.findall("{http://www.w3.org/2000/svg}circle")
        self.assertEqual(len(points), 2)
        self.assertTrue(all(0 < float(p.get("cx")) < float(root.get("width")) for p in points))

    def test_transponder_block_is_bytes(self):
        self.ok("call", "_READ_TRANSPONDEUR", "3", "--csv", "t.csv")
        _, rows = self.read_csv("t.csv")
        self.assertTrue([int(r[2]) for r in rows] == [(i + 3) % 256 for i in range(4000)])

    def write_recording(self, name, code, words, samples=1000):
        """A recording of one rolling read (class 1, code 65 or 62) whose reply holds these
        header words and `samples` distinct samples."""
        reply = struct.pack(f"<{len(words)}i{samples}h", *words, *range(samples))
        lines = [{"format": "kalvesta-recording", "version": 1, "recorder": "3.1.1", "platform": "linux-x86_64",
                  "driver": {"path": "/nowhere/libtarvion.so", "size": 1}, "started": "2026-12-24T09:49:02Z"},
                 {"seq": 1, "t_us": 0, "dur_us": 1, "call": "SendMeasBoardCmd", "board": 0,
                  "command": {"class": 1, "code": code, "marker": 170, "reserved": 0, "timeout": 5000, "data_size": 0},
                  "payload": None, "status": {"general": 0, "comm": 0, "size": len(reply)}, "result": 1},
                 {"seq": 2, "t_us": 1, "dur_us": 1, "call": "GetMeasBoardResult", "board": 0, "size": len(reply),
                  "reply": reply.hex(), "result": 1}]
        self.write(name, "".join(json.dumps(line) + "\n" for line in lines))

    def test_decode_plots_what_the_library_delivers_for_the_card(self):
        # A kalvesta-sim.ini in the current directory says USB; decode's card stays ISA.
        self.write("kalvesta-sim.ini", "card = USB\n")
        isa = [1, 100, 40, 0, 3, 40, 1, 0, 0]   # counts in words 2 and 5
        usb = [1, 100, 0, 100, 3, 1, 0, 700, 0]  # counts in words 3 and 7
        cases = [
            ("ISA by default", [], 65, isa, 0, [40, 40]),
            ("USB 100 + 700: channel 2 takes the area, channel 1 is not delivered", ["--card", "USB"], 65, usb, 0,
             [0, 700]),
            ("ISA 501 + 500: refused", [], 65, [1, 100, 501, 0, 3, 500, 1, 0, 0], 1, None),
            ("ISA one channel, 1001: refused", [], 62, [1, 100, 1001, 0, 1, 0, 1, 0, 0], 1, None),
        ]
        for name, options, code, words, status, counts in cases:
            with self.subTest(name):
                self.write_recording("rec.jsonl", code, words, samples=1200)
                done, out, err = self.cli(*options, "decode", "rec.jsonl", "--plot", "p.svg")
                self.assertEqual(done, status, out + err)
                if counts is None:
                    self.assertIn("refused by the library (253)", err)
                    continue
                self.assertIn(", ".join(f"channel {c + 1}: {n} samples" for c, n in enumerate(counts)), out)
                root = ET.parse(self.path("p.svg")).getroot()
                lines = root.findall("{http://www.w3.org/2000/svg}polyline")
                self.assertEqual([len(line.get("points").split()) for line in lines], [n for n in counts if n])

    def test_header_words_follow_the_card_kind(self):
        for card, words in (("ISA", 2), ("USB", 3), ("USB_JOV", 3)):
            with self.subTest(card=card):
                self.config(f"card = {card}\n")
                out = self.ok("call", "_SCOPE_RESULTATS", "1")
                self.assertEqual(len(re.search(r"header words:(.*)", out)[1].split()), words)


class Sigrok(CliCase):
    """--sigrok: a session that sigrok-cli reads back with the record's samples, the sample rate
    of the description's period and its units, raw where it gives none."""

    # The virtual board's description with its millivolts given in volts: the values stored
    # are the samples times the unit's scale.
    def write_volts_description(self):
        with open(SIM_DESCRIPTION, encoding="utf-8") as f:
            description = json.load(f)
        description["units"]["mV"] = {"quantity": "voltage", "symbol": "V", "scale": 0.001}
        self.write("volts.board.json", json.dumps(description))

    CASES = [
        # name, card, options, the run file's lines, rate, names, scale
        ("ISA scope: the period, no unit in the 4 words copied", "ISA", [], ["_SCOPE_RESULTATS_V1V2"],
         10000, ["channel 1 (raw)", "channel 2 (raw)"], 1),
        ("USB scope: millivolts", "USB", [], ["_SCOPE_RESULTATS_V1V2"], 10000,
         ["channel 1 (mV)", "channel 2 (mV)"], 1),
        ("a unit with a scale", "USB", ["--board-file", "volts.board.json"], ["_SCOPE_RESULTATS_V1V2"], 10000,
         ["channel 1 (V)", "channel 2 (V)"], 0.001),
        ("no description: raw, no rate", "USB", ["--board-file", "none"], ["_SCOPE_RESULTATS_V1V2"], None,
         ["channel 1 (raw)", "channel 2 (raw)"], 1),
        ("one channel of 1000 samples", "ISA", ["--board-file", "none"], ["_SCOPE_RESULTATS 1"], None,
         ["channel 1 (raw)"], 1),
        ("transponder bytes: no period", "USB", [], ["_READ_TRANSPONDEUR 3"], None, ["channel 1 (raw)"], 1),
        ("rolling reads one after another", "ISA", [],
         ["_START_ROLLING_V1V2 0 40 0 0 0", "_ROLLING_RESULTATS_V1V2 --repeat 3"], 10000,
         ["channel 1 (mV)", "channel 2 (mV)"], 1),
    ]

    def test_session_holds_the_samples_rate_and_units(self):
        self.write_volts_description()
        for name, card, options, lines, rate, names, scale in self.CASES:
            with self.subTest(name):
                self.config(f"card = {card}\n")
                lines[-1] += " --csv s.csv --sigrok s.sr"
                self.write("calls.txt", "\n".join(lines) + "\n")
                out = self.ok(*options, "run", "calls.txt")
                self.assertIn("sigrok session written to s.sr", out)
                _, rows = self.read_csv("s.csv")
                expected = [[struct.unpack("<f", struct.pack("<f", int(r[c]) * scale))[0] for r in rows]
                            for c in range(2, 2 + len(names))]
                session = read_session(self.path("s.sr"))
                self.assertEqual((session.samplerate, session.names, session.count), (rate, names, len(rows)))
                self.assertEqual(session.values, expected)

    def test_a_sample_block_is_cut_to_the_samples_announced(self):
        self.write("calls.txt", "_SCOPE_INIT_ACQUIS 1 0 100 0 0 0\n_SCOPE_RESULTATS 1 --sigrok s.sr\n")
        self.ok("run", "calls.txt")
        self.assertEqual(read_session(self.path("s.sr")).count, 100)


class Rolling(CliCase):
    """Repeated rolling reads on one open board, the element counts taken by card kind."""

    def test_repeat_collects_every_read_for_each_card_kind(self):
        for card in ("ISA", "USB", "USB_JOV"):
            with self.subTest(card=card):
                self.config(f"card = {card}\n")  # the tool starts the board with the same kind
                self.write("roll.txt", "_START_ROLLING_V1V2 0 40 0 0 0\n"
                                       "_ROLLING_RESULTATS_V1V2 --repeat 3 --csv roll.csv --plot roll.svg\n")
                code, out, err = self.cli("run", "roll.txt")
                self.assertEqual(code, 0, out + err)
                self.assertIn("read 3 of 3: _ROLLING_RESULTATS_V1V2 -> 0", out)
                self.assertIn("collected over 3 reads", out)
                self.assertNotIn("read 1 of 3", err)  # no progress line off a terminal
                self.assertEqual(self.summary(out.split("collected")[1], 1)[0], 120)
                _, rows = self.read_csv("roll.csv")
                self.assertEqual(len(rows), 120)
                self.assertTrue(all(r[2] != "" and r[3] != "" for r in rows))
                self.assertEqual([(int(r[0]), int(r[1])) for r in rows],
                                 [(read, i) for read in (1, 2, 3) for i in range(40)])

    def test_repeat_streams_its_samples_and_bounds_the_plot(self):
        self.config(QUIET_SINE_FREE + "rolling_chunk = 500\n")
        self.write("roll.txt", "_START_ROLLING_V1V2 0 0 0 0 0\n"
                               "_ROLLING_RESULTATS_V1V2 --repeat 100 --csv roll.csv --plot roll.svg\n")
        out = self.ok("run", "roll.txt")
        collected = out.split("collected")[1]
        self.assertEqual(self.summary(collected, 1)[:3], (50000, 1500, 1500))
        self.assertEqual(self.summary(collected, 2)[:3], (50000, -250, -250))
        _, rows = self.read_csv("roll.csv")
        self.assertEqual(len(rows), 50000)
        self.assertEqual(rows[-1], ["100", "499", "1500", "-250"])
        root = ET.parse(self.path("roll.svg")).getroot()
        lines = root.findall("{http://www.w3.org/2000/svg}polyline")
        # One trace per read and channel, each its own line; the points stay bounded.
        self.assertEqual(len(lines), 200)
        self.assertEqual(sorted({int(line.get("data-read")) for line in lines}), list(range(1, 101)))
        points = sum(len(line.get("points").split()) for line in lines)
        self.assertLessEqual(points, 40000)
        self.assertGreater(points, 20000)

    def test_repeated_captures_are_separate_traces_at_their_own_times(self):
        # A USB_JOV scope read copies the first sample's board time: three 5 ms captures taken
        # a few ms apart stand where they were taken, none joined to the next.
        self.config("card = USB_JOV\n")
        self.write("scope.txt", "_SCOPE_INIT_ACQUIS_V1V2 100 50 0 0 0 0 0 0\n"
                                "_SCOPE_RESULTATS_V1V2 --repeat 3 --plot s.svg --csv s.csv\n")
        self.ok("run", "scope.txt")
        root = ET.parse(self.path("s.svg")).getroot()
        lines = [line for line in root.findall("{http://www.w3.org/2000/svg}polyline")
                 if line.get("data-read") is not None]
        self.assertEqual(len(lines), 6)
        starts = sorted({float(line.get("points").split()[0].split(",")[0]) for line in lines})
        self.assertEqual(len(starts), 3)  # each read starts at its own time
        ends = {float(line.get("points").split()[-1].split(",")[0]) for line in lines}
        self.assertEqual(len(ends), 3)
        _, rows = self.read_csv("s.csv")
        self.assertEqual([(int(r[0]), int(r[1])) for r in rows], [(read, i) for read in (1, 2, 3) for i in range(50)])

    def test_repeat_stops_at_the_first_failing_read(self):
        self.config("fault.measure.62 = status 9\n")
        code, out, _ = self.cli("call", "_ROLLING_RESULTATS", "1", "--repeat", "4")
        self.assertEqual(code, 1)
        self.assertEqual(out.count("read "), 1)


class Interrupts(CliCase):
    """Ctrl-C during repeated reads or a run: the read under way finishes, the board is closed
    and cleaned up, the CSV and the plot are whole, the summary is printed, and the status is
    130."""

    CASES = [
        ("call", ["call", "_ROLLING_RESULTATS_V1V2", "--repeat", "100000", "--csv", "roll.csv", "--plot", "roll.svg",
                  "--sigrok", "roll.sr"]),
        ("run", ["run", "roll.txt"]),
    ]

    def interrupted_run(self, args):
        """Runs the tool, sends SIGINT once three reads are out; (status, stdout, trace)."""
        windows = os.path.basename(CLI[0]).startswith("wine-run")
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin",
                   KALVESTA_TRACE_FILE="trace.txt")
        if windows:  # the library's trace is debug output, which Wine shows on standard error
            env["WINEDEBUG"] = "-all,warn+debugstr"
        # Standard error to a file: the trace under Wine is long, and nothing may block on it.
        with open(self.path("stderr.txt"), "w") as err:
            process = subprocess.Popen(CLI + args, cwd=self.dir.name, env=env, stdout=subprocess.PIPE,
                                       stderr=err, text=True, errors="replace")
        try:
            head = []
            while not head or not head[-1].startswith("read 3 of 100000"):
                head.append(process.stdout.readline())
                self.assertNotEqual(head[-1], "", head)
            process.send_signal(signal.SIGINT)
            out = process.stdout.read()
            process.wait(timeout=60)
        finally:
            process.kill()
            process.wait()
            process.stdout.close()
        with open(self.path("stderr.txt" if windows else "trace.txt"), errors="replace") as f:
            trace = f.read()
        return process.returncode, "".join(head) + out, trace

    def test_ctrl_c_closes_the_board_and_completes_the_files(self):
        self.config(QUIET_SINE_FREE)
        # Paced calls, so that the signal finds the tool in the middle of its reads.
        self.write("KALVESTA.INI", "[CONFIG]\nDebug=yes\nDelay=2\n")
        self.write("roll.txt", "_ROLLING_RESULTATS_V1V2 --repeat 100000 --csv roll.csv --plot roll.svg --sigrok roll.sr\n"
                               "_INFO_BOOT\n")
        for name, args in self.CASES:
            with self.subTest(name):
                code, out, trace = self.interrupted_run(args)
                self.assertEqual(code, 130, out)
                reads = int(re.search(r"interrupted after (\d+) of 100000 reads", out)[1])
                self.assertEqual(len(re.findall(r"^read \d+ of 100000:", out, re.M)), reads, out)
                self.assertIn(f"collected over {reads} reads", out)
                self.assertEqual(self.summary(out.split("collected")[1], 1)[:3], (100 * reads, 1500, 1500))
                self.assertIn("samples written to roll.csv", out)
                self.assertIn("plot written to roll.svg", out)
                self.assertNotIn("_INFO_BOOT", out)  # the run's later calls are not made
                header, rows = self.read_csv("roll.csv")
                self.assertEqual(len(rows), 100 * reads)
                self.assertTrue(all(len(r) == len(header) for r in rows))
                ET.parse(self.path("roll.svg"))
                self.assertIn("sigrok session written to roll.sr", out)
                session = read_session(self.path("roll.sr"))
                self.assertEqual(session.count, 100 * reads)
                self.assertEqual(session.values, [[1500.0] * 100 * reads, [-250.0] * 100 * reads])
                closed = trace.rfind("Kalvesta : CLOSEBOARD")
                self.assertGreater(closed, 0, trace[-2000:])
                self.assertGreater(trace.find("Kalvesta : CLEANUPMEAS", closed), closed, trace[-2000:])


class Runs(CliCase):
    """run FILE: one board for every line, stopping at a failure unless --keep-going."""

    CALLS = ("# serial loopback\n"
             "_OPEN_UART_COM 9600\n"
             "_SEND_UART_COM 104,105   # 'hi'\n"
             "_VOLTMETRE_START 7 0 0 0 0 0\n"
             "_RECEIVE_UART_COM\n"
             "_CLOSE_UART_COM\n")

    def test_a_failure_stops_the_run(self):
        self.write("calls.txt", self.CALLS)
        code, out, _ = self.cli("run", "calls.txt")
        self.assertEqual(code, 1)
        self.assertIn("_VOLTMETRE_START 7 0 0 0 0 0 -> 250", out)
        self.assertNotIn("_RECEIVE_UART_COM", out)

    def test_keep_going_runs_every_line_on_one_board(self):
        self.write("calls.txt", self.CALLS)
        code, out, _ = self.cli("--keep-going", "run", "calls.txt")
        self.assertEqual(code, 1)
        self.assertIn('serial reply (2 bytes): 68 69  "hi"', out)
        self.assertIn("_CLOSE_UART_COM -> 0", out)

    def test_a_byte_order_mark_starts_a_run_file(self):
        with open(self.path("calls.txt"), "w", encoding="utf-8-sig") as f:
            f.write("_INFO_BOOT\n")
        self.assertIn("TARVION-SIM/BOOT/1.0", self.ok("run", "calls.txt"))

    def test_eeprom_written_by_one_run_is_read_by_the_next(self):
        self.ok("call", "_WRITE_EEPROM", "32,3,7,8,9")
        self.assertIn("(3 bytes): 07 08 09", self.ok("call", "_READ_EEPROM", "32", "3"))


class Names(CliCase):
    """Export names as the bindings write them, help from the export table, the version."""

    def test_a_name_in_any_case_and_without_its_underscore_is_the_same_export(self):
        self.config(QUIET_SINE_FREE)
        exact = self.ok("call", "_VOLTMETRE_RESULTATS", "1")
        for name in ("VOLTMETRE_RESULTATS", "voltmetre_resultats", "_Voltmetre_Resultats"):
            with self.subTest(name=name):
                self.assertEqual(self.ok("call", name, "1"), exact)
        self.assertIn("call _VOLTMETRE_START CHANNEL", self.ok("help", "voltmetre_start"))

    def test_help_gives_the_meaning_the_header_documents(self):
        out = self.ok("help", "_VOLTMETRE_START")
        self.assertIn("  voie: typed as CHANNEL; channel, 1 or 2 (250 otherwise, nothing sent)\n", out)
        self.assertIn("  p1: typed as WORD; parameter words, sent unchanged\n", out)
        self.assertIn("  selector: typed as SELECTOR; 0, 1 or 2, sent as the only parameter word", self.ok("help", "SCOPE_RUN"))
        self.assertIn("  parameter: typed as TEXT|null; may be NULL\n", self.ok("help", "AUTOTEST_RAM"))
        self.assertIn("kalvesta.h: Sends the low bytes of address and length", self.ok("help", "READ_EEPROM"))

    def test_help_names_the_arguments_and_what_is_filled(self):
        out = self.ok("help", "READ_EEPROM")
        self.assertIn("call _READ_EEPROM ADDRESS LENGTH", out)
        for line in ("  board: the board handle", "  destination: provided by the tool",
                     "  address: typed as ADDRESS", "fills: byte buffer: the EEPROM bytes the board sends"):
            self.assertIn(line, out)
        self.assertIn("_READ_EEPROM ADDRESS LENGTH  -> byte buffer", self.ok("list"))
        for name in ("address", "length"):  # the library sends only the low byte of each
            self.assertIn(f"  {name}: typed as {name.upper()}; the board takes one byte of it (0 to 255)\n", out)

    def test_version_and_help_of_the_tool(self):
        self.assertRegex(self.ok("--version"), r"^kalvesta-cli \d+\.\d+\.\d+\n")
        self.assertIn("help NAME", self.ok("--help"))


class Offline(CliCase):
    """Where the driver cannot be loaded: what needs no board works; a call says what is
    missing and where it was looked for, and exits 1. Linux: without the virtual board on
    the search path; Windows: the tool and Kalvesta.dll copied where no Tarvion.dll is, and
    for a 64-bit tool also the bridge without its helper, or without the real driver."""

    def setUp(self):
        super().setUp()
        self.windows = os.path.basename(CLI[0]).startswith("wine-run")
        self.command = list(CLI)
        self.built = os.path.dirname(CLI[-1])
        self.bridged = self.windows and os.path.isdir(os.path.join(self.built, "driver32"))
        self.lone = self.path("lone")
        if self.windows:
            tool = os.path.basename(CLI[-1])
            self.place(tool, "Kalvesta.dll")
            self.command[-1] = os.path.join(self.lone, tool)

    def place(self, *names):
        """Copies these files of the tool's own directory to the same place in lone/."""
        for name in names:
            os.makedirs(os.path.dirname(os.path.join(self.lone, name)), exist_ok=True)
            with open(os.path.join(self.built, name), "rb") as src, open(os.path.join(self.lone, name), "wb") as dst:
                dst.write(src.read())

    def cli(self, *args, **variables):
        env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "WINEPATH", "KALVESTA_DRIVER32")}
        # Wine's own loader error would come before the tool's line, which is the one tested.
        env["WINEDEBUG"] = "-all"
        env.update(variables)
        done = subprocess.run(self.command + list(args), cwd=self.dir.name, env=env, capture_output=True,
                              text=True, timeout=120)
        return done.returncode, done.stdout, done.stderr

    def test_list_help_and_version_load_nothing(self):
        for args in (["list"], ["help", "_SCOPE_RESULTATS"], ["--version"], ["--help"]):
            with self.subTest(args=args):
                self.ok(*args)

    def assert_call_names(self, missing, **variables):
        code, out, err = self.cli("call", "_INFO_BOOT", **variables)
        self.assertEqual(code, 1, err)
        self.assertEqual(len(err.strip().splitlines()), 1, err)
        self.assertIn(missing, err)
        self.assertEqual(out, "")

    def test_a_call_names_the_missing_driver(self):
        if self.windows:
            self.assert_call_names("Tarvion.dll, which Kalvesta.dll needs, not found (looked in the program's directory")
        else:
            self.assert_call_names(
                "libtarvion.so, which libkalvesta.so.3 needs, not found (looked in LD_LIBRARY_PATH (not set)")

    def test_a_call_through_the_bridge_names_the_missing_helper_or_driver(self):
        if not self.bridged:
            self.skipTest("a 64-bit Windows tool's bridge")
        lone = "Z:" + self.lone.replace("/", "\\")
        self.place("Tarvion.dll")
        self.assert_call_names("kalvesta-driver32.exe, which the 64-bit Tarvion.dll needs, not found "
                               f"(looked in {lone}\\driver32)")
        self.place(os.path.join("driver32", "kalvesta-driver32.exe"))
        self.assert_call_names(f"the 32-bit Tarvion.dll not found (looked in {lone}\\driver32, beside "
                               "kalvesta-driver32.exe; KALVESTA_DRIVER32 not set)")
        self.assert_call_names("the 32-bit Tarvion.dll not found (looked at C:\\no\\such\\Tarvion.dll, which "
                               "KALVESTA_DRIVER32 names)", KALVESTA_DRIVER32="C:\\no\\such\\Tarvion.dll")
        # With the real driver in its place, the same copy runs the call.
        self.place(os.path.join("driver32", "Tarvion.dll"))
        code, out, err = self.cli("call", "_INFO_BOOT", KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
        self.assertEqual(code, 0, err)
        self.assertIn('text: "TARVION-SIM/BOOT/1.0"', out)


def main():
    global CLI, DEF_FILE
    split = sys.argv.index("--")
    group, DEF_FILE = sys.argv[1], sys.argv[2]
    CLI = sys.argv[split + 1:]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
