#!/usr/bin/env python3
"""A Windows host under Wine with the network driver's Tarvion.dll beside it, against a 32-bit
Windows board server of the virtual board: the session prints and writes what the same session
does against the virtual board in process; a wrong key gets nothing from the board.

usage: windows_host_test.py RUNNER SERVER SERVED_DRIVER CLI PANEL REMOTE_DIR DIRECT_DIR
CLI and PANEL are this tree's kalvesta-cli.exe and kalvesta-panel.exe, 32- or 64-bit; REMOTE_DIR holds the network driver's
Tarvion.dll of the same bitness and a Kalvesta.dll; DIRECT_DIR a 32-bit kalvesta-cli.exe beside
the virtual board and its description (a 64-bit host cannot load the 32-bit board in process).
"""
import json
import os
import shutil
import subprocess
import sys
import unittest

from remote_test import OUTPUTS, SESSION, SIGNALS
from scratch_files import ScratchFiles, windows_path

RUNNER = SERVER = SERVED_DRIVER = CLI = PANEL = REMOTE_DIR = DIRECT_DIR = ""


class WindowsHost(ScratchFiles, unittest.TestCase):
    def setUp(self):
        self.make_scratch("kalvesta-remote-windows-")
        for place in ("served", "direct", "host"):
            os.mkdir(self.path(place))
            self.write(f"{place}/sim.ini", SIGNALS)
            self.write(f"{place}/calls.txt", SESSION)
        # The host as it is installed on a client: the network driver and the library beside it.
        for program in (CLI, PANEL):
            shutil.copy(program, self.path("host"))
        for name in ("Tarvion.dll", "Kalvesta.dll"):
            shutil.copy(os.path.join(REMOTE_DIR, name), self.path("host"))
        done = subprocess.run([RUNNER, SERVER, "add-client", "alice", "--keys", "keys.json"], cwd=self.path("served"),
                              capture_output=True, text=True, check=True, timeout=120)
        self.token = done.stdout.strip()
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
        self.server = subprocess.Popen([RUNNER, SERVER, "--driver", windows_path(SERVED_DRIVER), "--keys", "keys.json",
                                        "--listen", "127.0.0.1:0", "--log", "served.jsonl"],
                                       cwd=self.path("served"), env=env, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_server)
        line = self.server.stdout.readline().strip()
        self.assertIn("kalvesta-board-server: serving 1 board(s)", line)
        self.port = int(line.rsplit(":", 1)[1])

    def stop_server(self):
        self.server.kill()
        self.server.communicate()

    @staticmethod
    def host_environment():
        return dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin",
                    KALVESTA_BOARD_DESCRIPTION=windows_path(os.path.join(DIRECT_DIR, "TARVION-SIM.board.json")))

    def run_session(self, place, cli):
        done = subprocess.run([RUNNER, cli, "--keep-going", "run", "calls.txt"], cwd=self.path(place),
                              env=self.host_environment(), capture_output=True, timeout=120)
        outputs = {name: self.read(f"{place}/{name}") for name in OUTPUTS if os.path.exists(self.path(f"{place}/{name}"))}
        return done.returncode, done.stdout, done.stderr.decode(errors="replace"), outputs

    def settings(self, token):
        # The settings file beside the host program, where the network driver looks first.
        self.write("host/kalvesta-remote.json",
                   json.dumps({"server": f"127.0.0.1:{self.port}", "client": "alice", "token": token}))

    def served_calls(self):
        return [json.loads(line) for line in self.read("served/served.jsonl").decode().splitlines()[1:]]

    def test_a_session_through_the_network_driver_equals_the_session_in_process(self):
        self.settings(self.token)
        direct = self.run_session("direct", os.path.join(DIRECT_DIR, "kalvesta-cli.exe"))
        remote = self.run_session("host", self.path("host/kalvesta-cli.exe"))
        self.assertIn(b"_SCOPE_RESULTATS_V1V2 -> 0 ", direct[1], "the session reached the board")
        self.assertEqual(remote[1].decode(errors="replace").splitlines(),
                         direct[1].decode(errors="replace").splitlines(), remote[2])
        self.assertEqual((remote[0], remote[1], remote[3]), (direct[0], direct[1], direct[3]))
        self.assertEqual(sorted(direct[3]), sorted(OUTPUTS))
        self.assertEqual(self.read("served/eeprom.bin"), self.read("direct/eeprom.bin"))
        self.assertTrue(all(call["client"] == "alice" for call in self.served_calls()))

    def test_a_wrong_key_gets_nothing_from_the_board(self):
        self.settings("0" * 64)
        code, out, err, _ = self.run_session("host", self.path("host/kalvesta-cli.exe"))
        self.assertNotEqual(code, 0)
        self.assertIn("kalvesta-remote: LoadMeasDrivers failed: the server 127.0.0.1:", err)
        self.assertIn("unknown client or wrong key", err)
        self.assertNotIn(b"-> 0 ", out)
        self.assertEqual(self.served_calls(), [])

    def test_the_panel_starts_the_served_board(self):
        # The panel loads the library as kalvesta-cli does, and starts the board before it serves.
        self.settings(self.token)
        panel = subprocess.Popen([RUNNER, self.path("host/kalvesta-panel.exe"), "--port", "0"], cwd=self.path("host"),
                                 env=self.host_environment(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 text=True)
        self.addCleanup(lambda: panel.poll() is None and (panel.kill(), panel.communicate()))
        line = panel.stdout.readline()
        self.assertIn("kalvesta-panel: board started", line, line or panel.communicate(timeout=60)[1])
        calls = self.served_calls()
        self.assertEqual([call["call"] for call in calls[:3]],
                         ["LoadMeasDrivers", "EnumMeasDrivers", "InitialiseMeasBoard"])
        self.assertTrue(all(call["client"] == "alice" for call in calls))


if __name__ == "__main__":
    RUNNER, SERVER, SERVED_DRIVER, CLI, PANEL, REMOTE_DIR, DIRECT_DIR = sys.argv[1:8]
    unittest.main(argv=sys.argv[:1], verbosity=2)
