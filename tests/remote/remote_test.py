#!/usr/bin/env python3
"""kalvesta-board-server serving the virtual board, and hosts that load the network driver.

usage: remote_test.py SERVER CLI TEST_HOST SIM_DIR REMOTE_DIR LIB_DIR

A host session through the network driver must print and write what the same session prints
and writes against the virtual board in process; a cut connection must cost no call twice; a
wrong key gets nothing from the board; one owner at a time, and a killed owner's board goes to
the next waiter when its lease runs out.
"""
import json
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest

from raw_client import (ACQUIRE, HEADER, REFUSED, RELEASE, REPLY, WATCH, WATCH_MISSED, WATCHED_CALL, WATCHED_LEASE,
                        RawClient)
from scratch_files import ScratchFiles

SERVER = CLI = TEST_HOST = SIM_DIR = REMOTE_DIR = LIB_DIR = ""

SESSION = """_INFO_BOOT
_INFO_APPLI
_VOLTMETRE_START 1 0 0 0 0 0
_VOLTMETRE_RESULTATS 1
_SCOPE_INIT_ACQUIS_V1V2 0 0 0 0 0 0 0 0
_SCOPE_RESULTATS_V1V2 --csv scope.csv
_START_ROLLING_V1V2 0 100 0 0 0
_ROLLING_RESULTATS_V1V2 --repeat 3 --csv rolling.csv
_WRITE_EEPROM 0x20,4,75,97,108,118
_READ_EEPROM 0x20 4
_OPEN_UART_COM 9600
_SEND_UART_COM 104,105
_RECEIVE_UART_COM
_CLOSE_UART_COM
"""
SIGNALS = "card = USB\nch1.dc = 1.5\nch1.amplitude = 0.5\nch2.dc = -0.25\nch2.noise = 0.02\n"
OUTPUTS = ("scope.csv", "rolling.csv")
SEND_CALL = 6  # SendMeasBoardCmd's number in a frame


class Host:
    """A host process of the network driver, kept running between calls."""

    def __init__(self, settings, cwd):
        env = dict(os.environ, KALVESTA_REMOTE_SETTINGS=settings)
        self.process = subprocess.Popen([TEST_HOST, os.path.join(REMOTE_DIR, "libtarvion.so")], cwd=cwd, env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)

    def ask(self, command, timeout=30):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        if not ready:
            raise AssertionError(f"no answer to {command} in {timeout} s")
        return self.process.stdout.readline().strip()

    def kill(self):
        self.process.kill()
        self.process.communicate()

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=30)
        return self.process.stderr.read()


class CuttingProxy:
    """Relays TCP between a client and the server; when armed, drops the next reply to a send
    and closes both sides, as a link that breaks after the server ran the call."""

    def __init__(self, port):
        self.target = port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.armed = threading.Event()
        self.cuts = 0
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.target))
            threading.Thread(target=self.upstream, args=(client, server), daemon=True).start()
            threading.Thread(target=self.downstream, args=(server, client), daemon=True).start()

    @staticmethod
    def upstream(client, server):
        try:
            while data := client.recv(65536):
                server.sendall(data)
        except OSError:
            pass
        for s in (client, server):
            s.close()

    def downstream(self, server, client):
        """Server to client, message by message: its WebSocket frames are not masked."""
        buffered = b""
        handshake_done = False
        try:
            while data := server.recv(65536):
                buffered += data
                if not handshake_done:
                    end = buffered.find(b"\r\n\r\n")
                    if end < 0:
                        continue
                    client.sendall(buffered[:end + 4])
                    buffered = buffered[end + 4:]
                    handshake_done = True
                while len(buffered) >= 2:
                    size, at = buffered[1] & 0x7F, 2
                    if size == 126:
                        size, at = struct.unpack(">H", buffered[2:4])[0], 4
                    elif size == 127:
                        size, at = struct.unpack(">Q", buffered[2:10])[0], 10
                    if len(buffered) < at + size:
                        break
                    message, buffered = buffered[:at + size], buffered[at + size:]
                    payload = message[at:]
                    if self.armed.is_set() and len(payload) >= 24 and payload[1] == SEND_CALL:
                        self.armed.clear()
                        self.cuts += 1
                        raise OSError("cut")
                    client.sendall(message)
        except OSError:
            pass
        for s in (client, server):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()


class ServedBoard(ScratchFiles, unittest.TestCase):
    """A server of the virtual board with two clients' keys, started for each test."""
    LEASE_MS = 1000
    LISTEN = "127.0.0.1:0"

    def setUp(self):
        self.make_scratch("kalvesta-remote-")
        for place in ("served", "direct"):
            os.mkdir(self.path(place))
            self.write(f"{place}/sim.ini", SIGNALS)
            self.write(f"{place}/calls.txt", SESSION)
        self.tokens = {}
        for client in ("alice", "bob", "carol"):
            done = subprocess.run([SERVER, "add-client", client, "--keys", self.path("keys.json")],
                                  capture_output=True, text=True, check=True)
            self.tokens[client] = done.stdout.strip()
        self.assertEqual(os.stat(self.path("keys.json")).st_mode & 0o777, 0o600)
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
        self.server = subprocess.Popen(self.server_command() + ["--listen", self.LISTEN, "--lease-ms",
                                                                str(self.LEASE_MS)] + self.server_arguments(),
                                       cwd=self.path("served"), env=env, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_server_left_running)
        line = self.server.stdout.readline()
        self.assertIn("kalvesta-board-server: serving 1 board(s)", line)
        self.port = int(line.rsplit(":", 1)[1].split(",")[0])

    def tearDown(self):
        self.check_server_messages(self.stop_server())
        log = self.read("served.jsonl").decode()
        for token in self.tokens.values():
            self.assertNotIn(token, log, "a token must never reach the log")
        shutil.rmtree(self.dir, ignore_errors=True)

    def stop_server_left_running(self):
        if self.server.poll() is None:
            self.server.kill()
            self.server.communicate()

    def server_command(self):
        """The server of the virtual board, with the keys and the log of this test."""
        return [SERVER, "--driver", os.path.join(SIM_DIR, "libtarvion.so"), "--keys", self.path("keys.json"),
                "--log", self.path("served.jsonl")]

    def stop_server(self):
        """Stops the server as its user would, and returns what it said on standard error."""
        self.server.send_signal(signal.SIGTERM)
        _, err = self.server.communicate(timeout=30)
        self.assertEqual(self.server.returncode, 0, err)
        self.assertNotIn("ERROR", err)
        return err

    def check_server_messages(self, messages):
        """What the server said on standard error, for a test to check."""

    def server_arguments(self):
        return []

    def settings(self, client="alice", token=None, port=None, **more):
        name = f"{client}-{len(os.listdir(self.dir))}.json"
        values = {"server": f"127.0.0.1:{port or self.port}", "client": client,
                  "token": token or self.tokens[client], **more}
        self.write(name, json.dumps(values))
        return self.path(name)

    def cli(self, *args, settings=None, place="direct"):
        """kalvesta-cli ARGS in place: against the virtual board, or through the network driver."""
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
        env["LD_LIBRARY_PATH"] = f"{REMOTE_DIR if settings else SIM_DIR}:{LIB_DIR}"
        # The board's description is the host's to find, and none is beside the network driver:
        # named, in both runs alike (a host that finds its own asks the board one thing more).
        env["KALVESTA_BOARD_DESCRIPTION"] = os.path.join(SIM_DIR, "TARVION-SIM.board.json")
        if settings:
            env["KALVESTA_REMOTE_SETTINGS"] = settings
        done = subprocess.run([CLI] + list(args), cwd=self.path(place), env=env, capture_output=True, timeout=120)
        outputs = {}
        for name in OUTPUTS:
            if os.path.exists(self.path(f"{place}/{name}")):
                outputs[name] = self.read(f"{place}/{name}")
                os.remove(self.path(f"{place}/{name}"))
        return done.returncode, done.stdout.decode(), done.stderr.decode(), outputs

    def served_calls(self):
        return [json.loads(line) for line in self.read("served.jsonl").decode().splitlines()[1:]]



class RemoteBoards(ServedBoard):
    def test_a_session_through_the_network_driver_equals_the_session_in_process(self):
        direct = self.cli("run", "calls.txt")
        self.assertEqual(direct[0], 0, direct[1] + direct[2])
        remote = self.cli("run", "calls.txt", settings=self.settings(), place="served")
        self.assertEqual((remote[0], remote[1], remote[3]), (direct[0], direct[1], direct[3]), remote[2])
        self.assertEqual(remote[2], direct[2])
        self.assertEqual(set(remote[3]), set(OUTPUTS))
        calls = self.served_calls()
        self.assertEqual({c["client"] for c in calls}, {"alice"})
        self.assertEqual([c["call"] for c in calls][:3], ["LoadMeasDrivers", "EnumMeasDrivers", "InitialiseMeasBoard"])
        self.assertEqual(calls[-1]["call"], "CleanupMeas")

    def test_a_reply_lost_with_its_connection_is_answered_again_and_never_run_twice(self):
        direct = self.cli("run", "calls.txt")
        proxy = CuttingProxy(self.port)
        proxy.armed.set()
        remote = self.cli("run", "calls.txt", settings=self.settings(port=proxy.port), place="served")
        self.assertEqual(proxy.cuts, 1, "the link must have been cut once")
        self.assertEqual((remote[0], remote[1], remote[3]), (direct[0], direct[1], direct[3]), remote[2])
        calls = self.served_calls()
        requests = [(c["session"], c["request"]) for c in calls]
        self.assertEqual(len(requests), len(set(requests)), "a request ran twice")
        self.assertEqual(len({c["session"] for c in calls}), 1, "the session must have been resumed")

    def test_a_wrong_key_and_an_unknown_client_get_nothing_from_the_board(self):
        for settings in (self.settings(token="0" * 64), self.settings(client="mallory", token="1" * 64)):
            code, out, err, _ = self.cli("call", "_INFO_BOOT", settings=settings, place="served")
            self.assertNotEqual(code, 0, out)
            self.assertIn("kalvesta-remote: LoadMeasDrivers failed: the server 127.0.0.1:"
                          f"{self.port}: unknown client or wrong key", err)
        self.assertEqual(self.served_calls(), [], "no call may reach the board without a valid key")

    def test_a_non_owner_is_refused_naming_the_owner_and_the_board_passes_on_release(self):
        alice = Host(self.settings(), self.path("served"))
        try:
            self.assertEqual(alice.ask("load"), "1")
            self.assertEqual(alice.ask("init 0"), "1")
            started = time.monotonic()
            code, out, err, _ = self.cli("call", "_INFO_BOOT", settings=self.settings("bob"), place="served")
            self.assertNotEqual(code, 0)
            self.assertRegex(err, r"kalvesta-remote: LoadMeasDrivers failed: board 0 is held by alice since "
                                  r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ")
            self.assertLess(time.monotonic() - started, 5, "a refusal at wait 0 comes at once")
            self.assertEqual(alice.ask("cleanup"), "1")  # and the board is let go
            code, out, err, _ = self.cli("call", "_INFO_BOOT", settings=self.settings("bob"), place="served")
            self.assertEqual(code, 0, err)
        finally:
            alice.close()
        self.assertEqual({c["client"] for c in self.served_calls()}, {"alice", "bob"})

    def test_a_host_that_exits_holding_its_board_ends_cleanly_and_lets_the_board_go(self):
        alice = Host(self.settings(), self.path("served"))
        self.assertEqual(alice.ask("load"), "1")
        self.assertEqual(alice.ask("init 0"), "1")
        err = alice.close()  # no CleanupMeas: the network driver lets the board go as the process ends
        self.assertEqual((alice.process.returncode, err), (0, ""))
        code, out, err, _ = self.cli("call", "_INFO_BOOT", settings=self.settings("bob"), place="served")
        self.assertEqual(code, 0, "the board is free at once, before the lease runs out: " + err)
        resets = [(c["call"], c["client"]) for c in self.served_calls() if c["client"].startswith("server(")]
        self.assertEqual(resets, [("ResetMeasBoard", "server(released:alice)")],
                         "the board started and let go is reset for its next owner, not left to the lease")

    def test_a_killed_owners_board_goes_to_the_waiter_when_its_lease_runs_out(self):
        alice = Host(self.settings(), self.path("served"))
        self.assertEqual(alice.ask("load"), "1")
        self.assertEqual(alice.ask("init 0"), "1")
        bob = Host(self.settings("bob", wait_ms=10000), self.path("served"))
        try:
            time.sleep(2 * self.LEASE_MS / 1000)
            self.assertEqual(alice.ask("send 0 0")[:1], "1", "pings keep an idle owner's lease")
            alice.kill()
            started = time.monotonic()
            self.assertEqual(bob.ask("load"), "1")
            waited = time.monotonic() - started
            self.assertLess(waited, self.LEASE_MS / 1000 + 1, "the board passes within the lease and a second")
        finally:
            err = bob.close()
        self.assertEqual((bob.process.returncode, err), (0, ""), "bob exits holding the board")
        calls = self.served_calls()
        resets = [c for c in calls if c["client"].startswith("server(lease ran out")]
        self.assertEqual([c["call"] for c in resets], ["ResetMeasBoard"], "the board is reset for its next owner")

    def test_a_server_that_is_gone_fails_the_call_within_its_timeout(self):
        with socket.create_server(("127.0.0.1", 0)) as closed:
            port = closed.getsockname()[1]
        started = time.monotonic()
        code, out, err, _ = self.cli("call", "_INFO_BOOT", settings=self.settings(port=port, timeout_ms=600),
                                     place="served")
        self.assertNotEqual(code, 0)
        self.assertIn(f"kalvesta-remote: LoadMeasDrivers failed: the server 127.0.0.1:{port}: Connection refused",
                      err)
        self.assertIn("_WAITBOARDINIT -> 254", err)
        self.assertLess(time.monotonic() - started, 10)


# A session of many block reads: some 12 MB of served lines, far more than a watcher may fall
# behind by and the sockets between hold.
MANY_READS = "_SCOPE_INIT_ACQUIS_V1V2 0 0 0 0 0 0 0 0\n_SCOPE_RESULTATS_V1V2 --repeat 1500\n"
LOAD_MEAS_DRIVERS = 1


def lease_of(event):
    """A lease event as (owner, waiters, resetting), by client name."""
    return (event["owner"]["client"] if event["owner"] else None, [w["client"] for w in event["waiters"]],
            event["resetting"])


class Watcher:
    """A watcher of board 0 on the raw wire, collecting its events on a thread of its own."""

    def __init__(self, case, client="carol", start=True, **how):
        self.client = RawClient(case.port, **how)
        case.addCleanup(self.client.close)
        self.client.hello(client, case.tokens[client])
        fields, body = self.client.watch(1)
        case.assertEqual((fields[1], fields[2]), (WATCH, REPLY), body)
        self.snapshot = json.loads(body)
        self.events = []  # (call, JSON body)
        self.ended = threading.Event()
        if start:
            threading.Thread(target=self.collect, daemon=True).start()

    def collect(self):
        while (answered := self.client.answer()) is not None:
            self.events.append((answered[0][1], json.loads(answered[1])))
        self.ended.set()

    def wait_for(self, test, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(test(call, event) for call, event in list(self.events)):
                return
            time.sleep(0.02)
        raise AssertionError(f"not seen in {timeout} s; the events: {self.events[-5:]}")

    def leases(self):
        return [lease_of(event) for call, event in self.events if call == WATCHED_LEASE]

    def calls(self):
        return [event for call, event in self.events if call == WATCHED_CALL]


def is_lease(owner, waiters=()):
    return lambda call, event: call == WATCHED_LEASE and lease_of(event)[:2] == (owner, list(waiters))


class WatchedBoards(ServedBoard):
    """A session that watches a board instead of acquiring it: told of the lease and of every
    served call as they happen, able to change nothing."""

    def test_a_watcher_sees_the_lease_and_every_served_call_in_order(self):
        watcher = Watcher(self)
        self.assertEqual(watcher.snapshot, {"board": 0, "owner": None, "resetting": False, "waiters": []})
        alice = Host(self.settings(), self.path("served"))
        bob = RawClient(self.port)
        self.addCleanup(bob.close)
        try:
            self.assertEqual(alice.ask("load"), "1")
            self.assertEqual(alice.ask("init 0"), "1")
            bob.hello("bob", self.tokens["bob"])
            bob.send(ACQUIRE, 1, struct.pack("<II", 0, 10000))  # queued behind alice
            watcher.wait_for(is_lease("alice", ["bob"]))
            self.assertEqual(alice.ask("cleanup"), "1")
            fields, _ = bob.answer()  # granted once alice let the board go
            self.assertEqual((fields[1], fields[2]), (ACQUIRE, REPLY))
            bob.send(RELEASE, 2)
            watcher.wait_for(is_lease(None))
        finally:
            alice.close()
        self.assertEqual(watcher.leases(), [("alice", [], False), ("alice", ["bob"], False), ("bob", [], False),
                                            (None, [], False)])
        # Every served call, as the served log has it, in the order it ran; alice held the
        # board from before her first call until after her last.
        self.assertEqual(watcher.calls(), self.served_calls())
        self.assertEqual([c["call"] for c in watcher.calls()],
                         ["LoadMeasDrivers", "InitialiseMeasBoard", "CleanupMeas"])
        kinds = [(call, lease_of(event)[0] if call == WATCHED_LEASE else event["call"])
                 for call, event in watcher.events]
        self.assertLess(kinds.index((WATCHED_LEASE, "alice")), kinds.index((WATCHED_CALL, "LoadMeasDrivers")))
        self.assertLess(kinds.index((WATCHED_CALL, "CleanupMeas")), kinds.index((WATCHED_LEASE, "bob")))
        for _, event in watcher.events:
            for token in self.tokens.values():
                self.assertNotIn(token, json.dumps(event))

    def test_a_watcher_changes_nothing_and_an_owner_watches_nothing(self):
        watcher = Watcher(self, start=False)
        refused = [  # (what the watcher asks, the call it is, what its refusal says)
            ((LOAD_MEAS_DRIVERS, b""), LOAD_MEAS_DRIVERS, "this session watches board 0 and holds none: "
                                                          "a watcher makes no driver call"),
            ((ACQUIRE, struct.pack("<II", 0, 0)), ACQUIRE, "this session watches board 0: a watcher acquires no board"),
            ((WATCH, struct.pack("<I", 7)), WATCH, "board 7 is not served here"),
        ]
        for request, (asked, expected_call, reason) in enumerate(refused, start=2):
            with self.subTest(reason):
                watcher.client.send(asked[0], request, asked[1])
                fields, body = watcher.client.answer()
                self.assertEqual((fields[1], fields[2], fields[5]), (expected_call, REPLY | REFUSED, request))
                self.assertEqual(body.decode(), reason)
        owner = RawClient(self.port)
        self.addCleanup(owner.close)
        owner.hello("bob", self.tokens["bob"])
        self.assertEqual(owner.acquire(1)[0][2], REPLY)
        fields, body = owner.watch(2)
        self.assertEqual(fields[2], REPLY | REFUSED)
        self.assertEqual(body.decode(), "this session holds board 0: a session holds a board or watches one, not both")
        self.assertEqual(self.served_calls(), [], "a watcher's call must never reach the board")

    def test_a_watcher_without_a_valid_key_gets_nothing(self):
        for client, token in (("carol", "0" * 64), ("mallory", "1" * 64)):
            with self.subTest(client):
                stranger = RawClient(self.port)
                self.addCleanup(stranger.close)
                stranger.send_hello(client, token)
                refusal = stranger.receive()
                fields = HEADER.unpack(refusal[:HEADER.size])
                self.assertEqual(fields[2], REPLY | REFUSED)
                self.assertEqual(refusal[HEADER.size:], b"unknown client or wrong key")
                try:
                    stranger.send(WATCH, 1, struct.pack("<I", 0))
                except OSError:
                    pass  # closed already
                code, _, err, _ = self.cli("call", "_INFO_BOOT", settings=self.settings(), place="served")
                self.assertEqual(code, 0, err)
                self.assertIsNone(stranger.receive(), "the server must close, telling it nothing")

    def test_a_stalled_watcher_holds_up_neither_the_owner_nor_the_other_watchers(self):
        # Its receive buffer small, and never read until the owner is done.
        stalled = Watcher(self, start=False, receive_buffer=4096)
        reading = Watcher(self)
        self.write("served/many.txt", MANY_READS)
        code, _, err, _ = self.cli("run", "many.txt", settings=self.settings(), place="served")
        self.assertEqual(code, 0, err)
        reading.wait_for(is_lease(None))
        served = self.served_calls()
        self.assertGreater(len(served), 3000)
        self.assertEqual(reading.calls(), served, "a watcher that keeps up misses nothing")
        self.assertEqual(reading.leases(), [("alice", [], False), (None, [], False)])
        stalled.client.socket.settimeout(5)
        events = []
        while (answered := stalled.client.answer()) is not None:
            events.append((answered[0][1], json.loads(answered[1])))
            if answered[0][1] == WATCHED_LEASE and events[-2:-1] and events[-2][0] == WATCH_MISSED:
                break
        kinds = [call for call, _ in events]
        self.assertEqual(kinds[-2:], [WATCH_MISSED, WATCHED_LEASE], "told what it missed, then the lease as it is")
        missed = events[-2][1]["missed"]
        self.assertGreater(missed, 0)
        self.assertEqual(lease_of(events[-1][1]), (None, [], False))
        seen = [event for call, event in events[:-2] if call == WATCHED_CALL]
        self.assertEqual(seen, served[:len(seen)], "what it was sent came in order, with no gap")
        # Every event it was not sent is counted: the calls and the two lease changes.
        self.assertEqual(len(events) - 2 + missed, len(served) + 2)


class TlsBoards(ServedBoard):
    """The server with a certificate of its own, the client pinning its fingerprint."""

    def server_arguments(self):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-subj", "/CN=bench-pc", "-days", "2", "-keyout", self.path("key.pem"),
                        "-out", self.path("cert.pem")], check=True, capture_output=True)
        return ["--tls-cert", self.path("cert.pem"), "--tls-key", self.path("key.pem")]

    def fingerprint(self):
        line = self.server.stdout.readline()
        self.assertIn("kalvesta-board-server: certificate fingerprint sha256:", line)
        return line.split()[-1]

    def test_a_session_over_tls_equals_the_session_in_process(self):
        fingerprint = self.fingerprint()
        done = subprocess.run(["openssl", "x509", "-in", self.path("cert.pem"), "-noout", "-fingerprint", "-sha256"],
                              capture_output=True, text=True, check=True)
        # As openssl prints it (upper case, colons) the fingerprint pins the same certificate.
        for pinned in (fingerprint, done.stdout.strip()):
            direct = self.cli("run", "calls.txt")
            remote = self.cli("run", "calls.txt", settings=self.settings(fingerprint=pinned), place="served")
            self.assertEqual((remote[0], remote[1], remote[3]), (direct[0], direct[1], direct[3]), remote[2])

    def test_a_server_whose_certificate_is_not_the_pinned_one_gets_nothing(self):
        fingerprint = self.fingerprint()
        other = "sha256:" + ("0" if fingerprint[-1] != "0" else "1") * 64
        for settings, reason in ((self.settings(fingerprint=other), "the one whose fingerprint is pinned"),
                                 (self.settings(timeout_ms=500), "end of stream")):  # a client without TLS
            code, out, err, _ = self.cli("call", "_INFO_BOOT", settings=settings, place="served")
            self.assertNotEqual(code, 0, out)
            self.assertIn(reason, err)
        self.assertEqual(self.served_calls(), [], "no call may reach the board over an unchecked link")


if __name__ == "__main__":
    SERVER, CLI, TEST_HOST, SIM_DIR, REMOTE_DIR, LIB_DIR = sys.argv[1:7]
    unittest.main(argv=sys.argv[:1], verbosity=2)
