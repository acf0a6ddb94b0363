#!/usr/bin/env python3
"""kalvesta-panel --watch: the page follows a board that kalvesta-board-server serves (the
virtual board), holding none. Its lease and every served exchange arrive as events, each
exchange in the columns kalvesta-cli decode prints for the served log, with result words in
the board description's units (raw without one); nothing that would drive a board is served,
and a watcher whose key is wrong is shown the server's refusal. The page, in headless
Chromium where there is one, hides every control that drives a board.

usage: watch_test.py SERVER CLI SIM_DIR REMOTE_DIR LIB_DIR -- PANEL_COMMAND...
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "panel"))
from headless_browser import Browser, find_chromium  # noqa: E402
from panel_process import Panel  # noqa: E402

SERVER = CLI = SIM_DIR = REMOTE_DIR = LIB_DIR = ""
COMMAND = []
SESSION = "_INFO_APPLI\n_VOLTMETRE_START 1 0 0 0 0 0\n_VOLTMETRE_RESULTATS 1\n_SCOPE_INIT_ACQUIS_V1V2 0 0 0 0 0 0 0 0\n" \
          "_SCOPE_RESULTATS_V1V2\n"
SIGNALS = "ch1.dc = 1.5\nch2.dc = -0.25\n"
# The calls that read or drive a board, each refused by a watching panel.
BOARD_CALLS = [("GET", "/api/readings"), ("POST", "/api/scope"), ("POST", "/api/scope/continuous"),
               ("POST", "/api/rolling/start"), ("POST", "/api/rolling/stop")]


def decoded_rows(text):
    """kalvesta-cli decode's table as {seq: (export, class, code, size, status, reply, result)}: its
    columns by their fixed widths; a row's line is its served sequence plus one (the header)."""
    rows = {}
    for line in text.splitlines()[2:]:
        fields = (line[18:62], line[63:68], line[69:73], line[74:79], line[81:95], line[96:102], line[104:])
        rows[int(line[:5]) - 1] = tuple(f.strip() for f in fields)
    return rows


class Watching(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kalvesta-watch-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.tokens = {}
        for client in ("alice", "carol"):
            done = subprocess.run([SERVER, "add-client", client, "--keys", self.path("keys.json")],
                                  capture_output=True, text=True, check=True)
            self.tokens[client] = done.stdout.strip()
        with open(self.path("sim.ini"), "w") as f:
            f.write(SIGNALS)
        with open(self.path("calls.txt"), "w") as f:
            f.write(SESSION)
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
        self.server = subprocess.Popen([SERVER, "--driver", os.path.join(SIM_DIR, "libtarvion.so"), "--keys",
                                        self.path("keys.json"), "--listen", "127.0.0.1:0", "--log",
                                        self.path("served.jsonl")], cwd=self.dir, env=env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_server)
        line = self.server.stdout.readline()
        self.assertIn("kalvesta-board-server: serving 1 board(s)", line)
        self.port = int(line.rsplit(":", 1)[1].split(",")[0])

    def stop_server(self):
        self.server.send_signal(signal.SIGTERM)
        self.server.communicate(timeout=30)

    def path(self, name):
        return os.path.join(self.dir, name)

    def settings(self, client, token=None):
        name = self.path(f"{client}-{len(os.listdir(self.dir))}.json")
        with open(name, "w") as f:
            json.dump({"server": f"127.0.0.1:{self.port}", "client": client, "token": token or self.tokens[client]}, f)
        return name

    def watch(self, *more, token=None):
        panel = Panel(COMMAND, args=["--watch", self.settings("carol", token)] + list(more))
        self.addCleanup(panel.stop)
        return panel

    def run_owner(self):
        """alice's session through the network driver, as a host on another machine would run it."""
        env = dict(os.environ, KALVESTA_REMOTE_SETTINGS=self.settings("alice"),
                   LD_LIBRARY_PATH=f"{REMOTE_DIR}:{LIB_DIR}",
                   KALVESTA_BOARD_DESCRIPTION=os.path.join(SIM_DIR, "TARVION-SIM.board.json"))
        done = subprocess.run([CLI, "run", "calls.txt"], cwd=self.dir, env=env, capture_output=True, text=True,
                              timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)

    def watching(self, panel):
        """The panel's events, once its link to the server stands (what is served before that it
        is never told of)."""
        events = iter(panel.events())
        name, state = next(events)
        self.assertEqual((name, state["mode"]), ("state", "watch"))
        if state["lease"] is None:
            self.follow(events, lambda n, d: n == "lease")
        return events

    @staticmethod
    def until_free_after(owner):
        """A test of follow's: the board free again after `owner` held it (a lease event may
        first repeat the free board the panel's state showed)."""
        held = []

        def test(name, data):
            if name == "lease" and data["lease"]["owner"] and data["lease"]["owner"]["client"] == owner:
                held.append(True)
            return bool(held) and name == "lease" and data["lease"]["owner"] is None
        return test

    @staticmethod
    def follow(events, until):
        """The events up to and with the first that `until` takes."""
        seen = []
        for name, data in events:
            seen.append((name, data))
            if until(name, data):
                return seen
        raise AssertionError(f"the stream ended; the last events: {seen[-5:]}")

    def test_the_owners_exchanges_and_the_lease_as_decode_shows_them(self):
        panel = self.watch("--board-file", os.path.join(SIM_DIR, "TARVION-SIM.board.json"))
        self.assertIn(f"watching board 0 of 127.0.0.1:{self.port} (no library loaded", "".join(panel.lines))
        events = self.watching(panel)
        state = panel.json("GET", "/api/state")
        self.assertEqual((state["lease"], state["served"], state["link"]["up"]),
                         ({"board": 0, "owner": None, "resetting": False, "waiters": []}, [], True))
        self.run_owner()
        seen = self.follow(events, self.until_free_after("alice"))
        owners = [d["lease"]["owner"] and d["lease"]["owner"]["client"] for n, d in seen if n == "lease"]
        self.assertEqual(owners[-2:], ["alice", None])
        self.assertEqual(set(owners[:-2]), {None} if owners[:-2] else set(), "only the free board, repeated, before")
        rows = {}
        for n, d in seen:
            if n == "served":
                rows[d["id"]] = d  # a fetch's row takes the place of its send's
        decode = subprocess.run([CLI, "decode", self.path("served.jsonl")], capture_output=True, text=True,
                                env=dict(os.environ, KALVESTA_BOARD_DESCRIPTION="none"))
        self.assertEqual(decode.returncode, 0, decode.stderr)
        expected = decoded_rows(decode.stdout)
        shown = {r["id"]: (r["export"], r["class"], r["code"], r["size"], r["status"], r["reply"], r["result"])
                 for r in rows.values()}
        self.assertEqual(shown, expected)
        self.assertEqual({r["client"] for r in rows.values()}, {"alice"})
        # The voltmeter's words, in the description's units, from the reply bytes served.
        with open(self.path("served.jsonl")) as f:
            served = {c["seq"]: c for c in map(json.loads, f.read().splitlines()[1:])}
        meter = next(r for r in rows.values() if r["export"] == "_VOLTMETRE_RESULTATS ch1")
        reply = bytes.fromhex(served[meter["id"] + 1]["reply"])
        first = meter["readings"][0]
        self.assertEqual((first["name"], first["symbol"]), ("voltage", "V"))
        self.assertEqual(first["raw"], int.from_bytes(reply[:4], "little", signed=True))
        self.assertEqual(len(meter["readings"]), min(9, len(reply) // 4), "only words the library copies")
        self.assertEqual([r["readings"] for r in rows.values() if r["export"].startswith("_SCOPE_RESULTATS")], [[]])
        for method, route in BOARD_CALLS:
            with self.subTest(route):
                status, text = panel.request(method, route, body={} if method == "POST" else None)
                self.assertEqual((status, text.strip()), (409, "this panel watches a served board: it drives none"))
        self.assertEqual(panel.json("GET", "/api/state")["lease"]["owner"], None)

    def test_without_a_description_result_words_are_raw(self):
        panel = Panel(COMMAND, args=["--watch", self.settings("carol")])
        self.addCleanup(panel.stop)
        self.assertIn("no board description: raw values", "".join(panel.lines))
        events = self.watching(panel)
        self.run_owner()
        seen = self.follow(events, lambda n, d: n == "served" and d["export"] == "_VOLTMETRE_RESULTATS ch1"
                           and d["reply"] != "-")
        self.assertEqual({r["symbol"] for r in seen[-1][1]["readings"]}, {None})
        self.assertEqual({r["name"] for r in seen[-1][1]["readings"]}, {"raw"})

    def test_a_wrong_key_is_shown_and_nothing_watched(self):
        panel = self.watch(token="0" * 64)
        events = iter(panel.events())
        seen = self.follow(events, lambda n, d: (n == "link" and not d["link"]["up"]) or
                           (n == "state" and d["link"].get("refused")))
        link = seen[-1][1]["link"]
        self.assertTrue(link["refused"])
        self.assertIn("unknown client or wrong key", link["reason"])

    def test_wrong_usage(self):
        settings = self.settings("carol")
        for args, says in ((["--watch", settings, "--card", "USB"], "--card starts a board of this machine"),
                           (["--watch", settings, "--board", "1"], "--board starts a board of this machine"),
                           (["--watch", self.path("none.json")], "none.json: cannot be read")):
            with self.subTest(args=args):
                done = subprocess.run(COMMAND + args, capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(says, done.stderr)

    @unittest.skipUnless(find_chromium(), "no Chromium (scripts/setup installs it)")
    def test_the_page_hides_whatever_drives_a_board(self):
        panel = self.watch("--board-file", os.path.join(SIM_DIR, "TARVION-SIM.board.json"))
        with Browser() as b:
            b.open(panel.url)
            self.assertTrue(b.wait_for("document.getElementById('link').textContent === 'watching'"), "no watch mode")
            self.run_owner()
            self.assertTrue(b.wait_for("document.getElementById('lease-owner').textContent === 'none (free)' && "
                                       "Number(document.body.dataset.served) > 5"), "the served calls never came")
            self.assertEqual(b.evaluate("[...document.querySelectorAll('.drives')].filter(s => !s.hidden).length"), 0)
            self.assertEqual(b.evaluate("[...document.querySelectorAll('.drives button, .drives input, "
                                        ".drives select')].filter(c => !c.disabled).length"), 0)
            self.assertFalse(b.evaluate("document.getElementById('watch').hidden"))
            table = b.evaluate("document.getElementById('served').textContent")
            self.assertIn("_VOLTMETRE_RESULTATS ch1", table)
            self.assertRegex(table, r"voltage -?\d+\.\d+ V")


if __name__ == "__main__":
    split = sys.argv.index("--")
    SERVER, CLI, SIM_DIR, REMOTE_DIR, LIB_DIR = sys.argv[1:split]
    COMMAND = sys.argv[split + 1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
