#!/usr/bin/env python3
"""Links that break, in a network namespace of the test's own (unshare -rn).

usage: link_cut_test.py SERVER CLI TEST_HOST SIM_DIR REMOTE_DIR LIB_DIR

The server listens on every address of the namespace; the owner reaches it through an address
of its own on the loopback device, which the test takes away (packets to it go nowhere, as on a
cut cable) and gives back. A link cut for less than the lease resumes and keeps the board, with
no request run twice; a link cut for good loses the board to the next waiter within the lease
and a second. Exits 77 (skipped) where the system lets no one make a namespace.
"""
import os
import shutil
import subprocess
import sys
import threading
import time
import unittest

import remote_test
from remote_test import Host, ServedBoard

OWNER_ADDRESS = "10.97.0.1"
SKIPPED = 77


def ip(*args):
    subprocess.run(["ip"] + list(args), check=True)


class LinkCuts(ServedBoard):
    LEASE_MS = 3000
    LISTEN = "0.0.0.0:0"

    def setUp(self):
        ip("addr", "add", f"{OWNER_ADDRESS}/32", "dev", "lo")
        super().setUp()

    def tearDown(self):
        subprocess.run(["ip", "addr", "del", f"{OWNER_ADDRESS}/32", "dev", "lo"], capture_output=True)
        super().tearDown()

    def check_server_messages(self, messages):
        for line in self.expected_messages:
            self.assertIn(line, messages)

    expected_messages = ()

    def cut(self):
        ip("addr", "del", f"{OWNER_ADDRESS}/32", "dev", "lo")

    def mend(self):
        ip("addr", "add", f"{OWNER_ADDRESS}/32", "dev", "lo")

    def owner(self):
        alice = Host(self.settings(server=f"{OWNER_ADDRESS}:{self.port}"), self.path("served"))
        self.assertEqual(alice.ask("load"), "1")
        self.assertEqual(alice.ask("init 0"), "1")
        return alice

    def test_a_link_cut_for_less_than_the_lease_resumes_and_keeps_the_board(self):
        self.expected_messages = ("kalvesta-board-server: alice resumed its session",)
        alice = self.owner()
        try:
            # A call made while the link is cut: past its time and a second the owner gives up
            # the connection, makes a new one once the link is back, resumes its session and
            # sends the request again.
            self.cut()
            answer = []
            call = threading.Thread(target=lambda: answer.append(alice.ask("send 0 0")))
            call.start()
            time.sleep(1.5)
            self.mend()
            mended = time.monotonic()
            call.join(timeout=30)
            self.assertEqual(answer[0][:1], "1", "the owner's call across the cut")
            self.assertLess(time.monotonic() - mended, self.LEASE_MS / 1000, "resumed within the lease")
            code, _, err, _ = self.cli("call", "_INFO_BOOT", settings=self.settings("bob"), place="served")
            self.assertNotEqual(code, 0)
            self.assertIn("board 0 is held by alice", err, "the owner kept its board")
        finally:
            err = alice.close()
        calls = [c for c in self.served_calls() if c["client"] == "alice"]
        self.assertEqual(len({c["session"] for c in calls}), 1, "one session, resumed")
        requests = [c["request"] for c in calls]
        self.assertEqual(len(requests), len(set(requests)), "a request ran twice")
        self.assertNotIn("lost", err)

    def test_a_link_cut_for_good_loses_the_board_to_the_waiter_within_the_lease_and_a_second(self):
        self.expected_messages = ("kalvesta-board-server: alice's lease of board 0 ran out",
                                  "kalvesta-board-server: bob holds board 0")
        alice = self.owner()
        bob = Host(self.settings("bob", wait_ms=20000), self.path("served"))
        try:
            self.cut()
            started = time.monotonic()
            self.assertEqual(bob.ask("load"), "1")
            self.assertLess(time.monotonic() - started, self.LEASE_MS / 1000 + 1)
            self.mend()
            # The owner whose lease ran out is told, once, and its call fails.
            self.assertEqual(alice.ask("send 0 0")[:1], "0")
        finally:
            bob.close()
            err = alice.close()
        self.assertIn("board 0 was lost: its lease ran out", err)
        resets = [c for c in self.served_calls() if c["client"] == "server(lease ran out:alice)"]
        self.assertEqual(len(resets), 1)


def main():
    if shutil.which("ip") is None:
        print("link_cut_test: no ip (iproute2): skipped")
        return SKIPPED
    if os.environ.get("KALVESTA_LINK_CUT_NAMESPACE") != "1":
        env = dict(os.environ, KALVESTA_LINK_CUT_NAMESPACE="1")
        try:
            done = subprocess.run(["unshare", "-rn", sys.executable, __file__] + sys.argv[1:], env=env)
        except FileNotFoundError:
            print("link_cut_test: no unshare: skipped")
            return SKIPPED
        if done.returncode == 1 and not os.environ.get("KALVESTA_LINK_CUT_STRICT"):
            # unshare's own failure (no user namespaces here) and a failed test both exit 1:
            # tell them apart by trying an empty namespace.
            if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode != 0:
                print("link_cut_test: the system lets no one make a network namespace: skipped")
                return SKIPPED
        return done.returncode
    ip("link", "set", "lo", "up")
    (remote_test.SERVER, remote_test.CLI, remote_test.TEST_HOST, remote_test.SIM_DIR, remote_test.REMOTE_DIR,
     remote_test.LIB_DIR) = sys.argv[1:7]
    suite = unittest.TestLoader().loadTestsFromTestCase(LinkCuts)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
