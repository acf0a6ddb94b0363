#!/usr/bin/env python3
"""The board server takes nothing after the hello that is not sealed with the connection's key:
a broken seal, a frame changed after it was sealed, a seal of another connection or for the
other direction, no seal, a frame replayed: each is refused, the connection closed, and no
driver call reaches the board.

usage: sealed_frames_test.py SERVER DRIVER [RUNNER]
SERVER serves DRIVER (the virtual board); RUNNER, when given, runs it (Wine for a Windows
server, whose paths are then given as Z: paths).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from raw_client import ACQUIRE, PING, REFUSED, RELEASE, REPLY, TO_CLIENT, RawClient

SERVER = DRIVER = ""
RUNNER = []
LOAD_MEAS_DRIVERS = 1
NOT_SEALED = "a message not sealed with this connection's key"


def windows_path(path):
    return "Z:" + path.replace("/", "\\") if RUNNER else path


def flip_last(message):
    return message[:-1] + bytes([message[-1] ^ 1])


def sealed(client, message, **how):
    return message + client.seal(message, **how)


# (name, what is sent after a sealed ping (request 1) was answered, the reason of the refusal)
CASES = [
    ("a_broken_seal", lambda c, _: flip_last(sealed(c, c.frame(PING, 2))), NOT_SEALED),
    ("a_driver_call_with_a_broken_seal", lambda c, _: flip_last(sealed(c, c.frame(LOAD_MEAS_DRIVERS, 2))),
     NOT_SEALED),
    ("a_request_id_changed_after_sealing",
     lambda c, _: c.frame(PING, 3) + c.seal(c.frame(PING, 2)), NOT_SEALED),
    ("no_seal", lambda c, _: c.frame(LOAD_MEAS_DRIVERS, 2), NOT_SEALED),
    ("a_seal_for_the_other_direction", lambda c, _: sealed(c, c.frame(PING, 2), direction=TO_CLIENT), NOT_SEALED),
    ("a_seal_of_another_connection", lambda c, other: c.frame(PING, 2) + other.seal(c.frame(PING, 2)), NOT_SEALED),
    ("the_ping_replayed", lambda c, _: sealed(c, c.frame(PING, 1)), "a request id that does not increase"),
    ("an_acquire_with_an_old_request_id", lambda c, _: sealed(c, c.frame(ACQUIRE, 1, bytes(8))),
     "a request id that does not increase"),
]


class SealedFrames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kalvesta-sealed-")
        done = subprocess.run(RUNNER + [SERVER, "add-client", "alice", "--keys", "keys.json"], cwd=cls.dir,
                              capture_output=True, text=True, check=True, timeout=120)
        cls.token = done.stdout.strip()
        with open(os.path.join(cls.dir, "sim.ini"), "w") as f:
            f.write("ch1.dc = 1.5\n")
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini")
        cls.server = subprocess.Popen(RUNNER + [SERVER, "--driver", windows_path(DRIVER), "--keys", "keys.json",
                                                "--listen", "127.0.0.1:0", "--log", "served.jsonl"],
                                      cwd=cls.dir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      text=True)
        line = cls.server.stdout.readline().strip()
        assert "serving 1 board(s)" in line, line
        cls.port = int(line.rsplit(":", 1)[1].split(",")[0])

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.communicate()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def connected(self):
        client = RawClient(self.port)
        self.addCleanup(client.close)
        (_, _, flags, _, session, _), _ = client.hello("alice", self.token)
        self.assertEqual(flags & REFUSED, 0)
        self.assertNotEqual(session, 0)
        return client

    def served_calls(self):
        with open(os.path.join(self.dir, "served.jsonl")) as f:
            return [json.loads(line) for line in f.read().splitlines()[1:]]

    def test_sealed_frames_are_answered(self):
        client = self.connected()
        (_, _, flags, _, _, request), _ = client.acquire(1)
        self.assertEqual((flags, request), (REPLY, 1))
        client.send(PING, 2)
        (_, _, flags, _, _, request), _ = client.answer()
        self.assertEqual((flags, request), (REPLY, 2))
        client.send(RELEASE, 3)
        self.assertEqual(client.answer()[0][2], REPLY)

    def test_a_message_not_sealed_right_is_refused_and_the_connection_closed(self):
        for name, message, reason in CASES:
            with self.subTest(name):
                client = self.connected()
                other = self.connected()
                client.send(PING, 1)
                self.assertEqual(client.answer()[0][2], REPLY)
                client.send_message(message(client, other))
                (_, _, flags, _, _, _), body = client.answer()
                self.assertEqual((flags & REFUSED, body.decode()), (REFUSED, reason))
                self.assertIsNone(client.receive(), "the connection is closed")
                client.close()
                other.close()
        self.assertEqual(self.served_calls(), [], "no driver call reached the board")


if __name__ == "__main__":
    SERVER, DRIVER = sys.argv[1:3]
    RUNNER = sys.argv[3:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
