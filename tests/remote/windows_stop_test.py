#!/usr/bin/env python3
"""Ctrl+C in the console of the 32-bit Windows board server, under Wine: the server stops, ends
with status 0 and runs the driver's CleanupMeas once, whether its board is idle or held by a
client in the middle of its session (whose connection then ends).

usage: windows_stop_test.py RUNNER CTRL_C SERVER RECORDER BOARD
CTRL_C is kalvesta_console_ctrl_c.exe, which starts the server in a console of its own and
presses Ctrl+C there; the server serves RECORDER, the recorder's Tarvion.dll, in front of BOARD,
the virtual board's, so that every call that reaches the driver is written down.
"""
import json
import os
import struct
import subprocess
import sys
import unittest

from raw_client import REFUSED, REPLY, RawClient
from scratch_files import ScratchFiles, windows_path

RUNNER = CTRL_C = SERVER = RECORDER = BOARD = ""
LOAD_MEAS_DRIVERS, INITIALISE_MEAS_BOARD = 1, 3


def nothing(_client):
    return []


def owning_an_initialised_board(client):
    """Acquires board 0 and starts it, as a host's session does; the driver calls it made."""
    (_, _, flags, _, _, _), _ = client.acquire(1)
    assert flags == REPLY, flags
    for request, (call, body) in enumerate([(LOAD_MEAS_DRIVERS, b""), (INITIALISE_MEAS_BOARD, struct.pack("<I", 0))],
                                           start=2):
        client.send(call, request, body)
        (_, _, flags, _, _, _), reply = client.answer()
        assert flags == REPLY and reply[:1] == b"\x01", (flags, reply)
    return ["LoadMeasDrivers", "InitialiseMeasBoard"]


# (name, what a client does before Ctrl+C (None: no client), the calls it made)
CASES = [
    ("no_client", None),
    ("a_client_connected_that_holds_nothing", nothing),
    ("an_owner_in_the_middle_of_its_session", owning_an_initialised_board),
]


class CtrlCStopsTheServer(ScratchFiles, unittest.TestCase):
    def start_server(self):
        done = subprocess.run([RUNNER, SERVER, "add-client", "alice", "--keys", "keys.json"], cwd=self.dir,
                              capture_output=True, text=True, check=True, timeout=120)
        token = done.stdout.strip()
        self.write("sim.ini", "ch1.dc = 1.5\n")
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_RECORD_DRIVER=windows_path(BOARD),
                   KALVESTA_RECORD_FILE="record.jsonl")
        command = (f'"{windows_path(SERVER)}" --driver "{windows_path(RECORDER)}" --keys keys.json '
                   "--listen 127.0.0.1:0")
        server = subprocess.Popen([RUNNER, CTRL_C, command], cwd=self.dir, env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: server.poll() is None and (server.kill(), server.communicate()))
        line = server.stdout.readline().strip()
        self.assertIn("kalvesta-board-server: serving 1 board(s)", line)
        return server, int(line.rsplit(":", 1)[1]), token

    def recorded_calls(self):
        lines = self.read("record.jsonl").decode().splitlines()
        return [json.loads(line)["call"] for line in lines[1:]]

    def test_ctrl_c_stops_the_server_and_cleans_up_once(self):
        for name, client_does in CASES:
            with self.subTest(name):
                self.make_scratch("kalvesta-remote-stop-")
                server, port, token = self.start_server()
                made = []
                client = None
                if client_does is not None:
                    client = RawClient(port)
                    self.addCleanup(client.close)
                    (_, _, flags, _, _, _), _ = client.hello("alice", token)
                    self.assertEqual(flags & REFUSED, 0)
                    made = client_does(client)
                server.stdin.write("stop\n")
                server.stdin.flush()
                out, err = server.communicate(timeout=60)
                self.assertEqual(server.returncode, 0, out + err)
                self.assertNotIn("kalvesta_console_ctrl_c", err)
                self.assertEqual(self.recorded_calls(), made + ["CleanupMeas"])
                if client is not None:
                    self.assertIsNone(client.receive(), "the client's connection ends with the server")


if __name__ == "__main__":
    RUNNER, CTRL_C, SERVER, RECORDER, BOARD = sys.argv[1:6]
    unittest.main(argv=sys.argv[:1], verbosity=2)
