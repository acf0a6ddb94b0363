#!/usr/bin/env python3
"""A Linux host through the network driver against the 32-bit Windows board server of the
virtual board, under Wine: the bench PC is often Windows while the hosts run on Linux. The
session prints and writes what the same session does against the virtual board in process; a
wrong key gets nothing from the board.

usage: windows_server_test.py RUNNER WINDOWS_SERVER WINDOWS_SIM_DRIVER SERVER CLI TEST_HOST SIM_DIR REMOTE_DIR LIB_DIR
The Windows server and its virtual board come from a 32-bit Windows tree. Where that tree or
Wine is missing the test is skipped (77), unless KALVESTA_REQUIRE_WINDOWS_SERVER=1, as
scripts/test sets it, since it builds that tree first.
"""
import os
import shutil
import signal
import sys
import unittest

import remote_test
from scratch_files import windows_path

RUNNER = WINDOWS_SERVER = WINDOWS_SIM_DRIVER = ""
SKIPPED = 77


class WindowsServedBoard(remote_test.ServedBoard):
    """The Windows server, with the keys file the Linux server's add-client writes (one format)."""

    def server_command(self):
        return [RUNNER, WINDOWS_SERVER, "--driver", windows_path(WINDOWS_SIM_DRIVER), "--keys",
                windows_path(self.path("keys.json")), "--log", windows_path(self.path("served.jsonl"))]

    def stop_server(self):
        # Wine hands SIGINT to the program as Ctrl+C, which stops the server as on Windows.
        self.server.send_signal(signal.SIGINT)
        _, err = self.server.communicate(timeout=30)
        self.assertEqual(self.server.returncode, 0, err)
        self.assertNotIn("ERROR", err)
        return err

    test_a_session_through_the_network_driver_equals_the_session_in_process = \
        remote_test.RemoteBoards.test_a_session_through_the_network_driver_equals_the_session_in_process
    test_a_wrong_key_and_an_unknown_client_get_nothing_from_the_board = \
        remote_test.RemoteBoards.test_a_wrong_key_and_an_unknown_client_get_nothing_from_the_board


if __name__ == "__main__":
    RUNNER, WINDOWS_SERVER, WINDOWS_SIM_DRIVER = sys.argv[1:4]
    (remote_test.SERVER, remote_test.CLI, remote_test.TEST_HOST, remote_test.SIM_DIR, remote_test.REMOTE_DIR,
     remote_test.LIB_DIR) = sys.argv[4:10]
    if not all(os.path.isfile(f) for f in (WINDOWS_SERVER, WINDOWS_SIM_DRIVER)) or not shutil.which("wine"):
        if os.environ.get("KALVESTA_REQUIRE_WINDOWS_SERVER") == "1":
            sys.exit(f"the Windows server {WINDOWS_SERVER} or its virtual board is not built")
        print(f"skipped: no Windows server at {WINDOWS_SERVER} (build the win32 tree)")
        sys.exit(SKIPPED)
    unittest.main(argv=sys.argv[:1], verbosity=2)
