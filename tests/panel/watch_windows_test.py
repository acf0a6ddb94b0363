#!/usr/bin/env python3
"""kalvesta-panel.exe --watch under Wine: the Windows panel, with no TLS, follows a board that
the 32-bit Windows board server serves (the virtual board, under Wine too). An owner on the
raw wire acquires the board, makes two driver calls and lets it go; the panel's events carry
the lease as it changed and both calls as served.

usage: watch_windows_test.py SERVER DRIVER RUNNER -- PANEL_COMMAND...
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "remote"))
from panel_process import Panel  # noqa: E402
from raw_client import RELEASE, REPLY, RawClient  # noqa: E402

SERVER = DRIVER = ""
RUNNER = []
COMMAND = []
LOAD_MEAS_DRIVERS, INITIALISE_MEAS_BOARD = 1, 3


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class WatchingOnWindows(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kalvesta-watch-windows-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.tokens = {}
        for client in ("alice", "carol"):
            done = subprocess.run(RUNNER + [SERVER, "add-client", client, "--keys", "keys.json"], cwd=self.dir,
                                  capture_output=True, text=True, check=True, timeout=120)
            self.tokens[client] = done.stdout.strip()
        self.server = subprocess.Popen(RUNNER + [SERVER, "--driver", windows_path(DRIVER), "--keys", "keys.json",
                                                 "--listen", "127.0.0.1:0"], cwd=self.dir,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_server)
        line = self.server.stdout.readline().strip()
        self.assertIn("serving 1 board(s)", line)
        self.port = int(line.rsplit(":", 1)[1].split(",")[0])

    def stop_server(self):
        self.server.kill()
        self.server.communicate()

    def test_the_windows_panel_follows_the_lease_and_the_served_calls(self):
        settings = os.path.join(self.dir, "watch.json")
        with open(settings, "w") as f:
            json.dump({"server": f"127.0.0.1:{self.port}", "client": "carol", "token": self.tokens["carol"]}, f)
        panel = Panel(COMMAND, args=["--watch", windows_path(settings)])
        self.addCleanup(panel.stop)
        events = iter(panel.events(timeout=60))
        name, state = next(events)
        self.assertEqual((name, state["mode"]), ("state", "watch"))
        if state["lease"] is None:
            while next(events)[0] != "lease":
                pass
        owner = RawClient(self.port, timeout=60)
        self.addCleanup(owner.close)
        owner.hello("alice", self.tokens["alice"])
        self.assertEqual(owner.acquire(1)[0][2], REPLY)
        for request, (call, body) in enumerate([(LOAD_MEAS_DRIVERS, b""), (INITIALISE_MEAS_BOARD,
                                                                          struct.pack("<I", 0))], start=2):
            owner.send(call, request, body)
            self.assertEqual(owner.answer()[0][2], REPLY)
        owner.send(RELEASE, 4)
        seen = []
        for name, data in events:
            # A lease event may repeat the free board the first state showed: the owner's comes first.
            if seen or (name == "lease" and data["lease"]["owner"]):
                seen.append((name, data))
            if seen and name == "lease" and data["lease"]["owner"] is None:
                break
        leases = [(d["lease"]["owner"] and d["lease"]["owner"]["client"], d["lease"]["resetting"])
                  for n, d in seen if n == "lease"]
        # alice started the board: it is reset before it is free again.
        self.assertEqual(leases, [("alice", False), ("alice", True), (None, False)])
        rows = [(d["export"], d["client"], d["result"]) for n, d in seen if n == "served"]
        self.assertEqual(rows, [("LoadMeasDrivers (_WAITBOARDINIT)", "alice", "1"),
                                ("InitialiseMeasBoard (_APPLI_START)", "alice", "1"),
                                ("ResetMeasBoard (_RESETBOARD)", "server(released:alice)", "1")])


if __name__ == "__main__":
    split = sys.argv.index("--")
    SERVER, DRIVER = sys.argv[1:3]
    RUNNER = sys.argv[3:split]
    COMMAND = sys.argv[split + 1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
