#!/usr/bin/env python3
"""kalvesta-panel's endpoints against the virtual board, through HTTP as a browser uses them.

usage: panel_test.py GROUP -- PANEL_COMMAND...
GROUP is one of the test classes below; PANEL_COMMAND runs kalvesta-panel (under Wine for the
Windows build).
"""
import http.client
import os
import selectors
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_process import Panel  # noqa: E402

COMMAND = []
QUIET = """
card = USB
ch1.dc = 1.5
ch1.amplitude = 0
ch1.noise = 0
ch2.dc = -0.25
ch2.amplitude = 0
ch2.noise = 0
"""


class PanelCase(unittest.TestCase):
    CONFIG = QUIET

    @classmethod
    def setUpClass(cls):
        cls.panel = Panel(COMMAND, cls.CONFIG)

    @classmethod
    def tearDownClass(cls):
        code = cls.panel.stop()
        if code != 0:
            raise AssertionError(f"the panel exited with {code}: {cls.panel.errors}")


class Access(PanelCase):
    """Only the page's own requests, with the printed token, reach the board."""

    def test_refusals(self):
        p = self.panel
        host = f"127.0.0.1:{p.port}"
        cases = [
            ("no token", "GET", "/api/state", {}, False, 403, "missing or wrong token"),
            ("wrong token", "GET", "/api/state", {"X-Kalvesta-Token": "0" * 32}, False, 403, "wrong token"),
            ("token of another length", "GET", f"/api/state?token={p.token}0", {}, False, 403, "wrong token"),
            ("page without token", "GET", "/", {}, False, 403, "wrong token"),
            ("events without token", "GET", "/api/events", {}, False, 403, "wrong token"),
            ("foreign Origin", "POST", "/api/rolling/stop", {"Origin": "http://evil.example"}, True, 403, "origin"),
            ("opaque Origin", "GET", "/api/state", {"Origin": "null"}, True, 403, "origin"),
            ("Origin of another port", "GET", "/api/state", {"Origin": f"http://127.0.0.1:{p.port + 1}"}, True, 403,
             "origin"),
            ("DNS name as Host (rebinding)", "GET", "/api/state", {"Host": f"evil.example:{p.port}"}, True, 403,
             "Host"),
            ("Host with another port", "GET", "/api/state", {"Host": f"127.0.0.1:{p.port + 1}"}, True, 403, "Host"),
            ("unknown path", "GET", "/api/nothing", {}, True, 404, "no such"),
            ("POST-only call read", "GET", "/api/scope", {}, True, 405, "POST"),
            ("GET-only call posted", "POST", "/api/state", {}, True, 405, "GET"),
        ]
        for name, method, path, headers, token, status, reason in cases:
            with self.subTest(name):
                got, text = p.request(method, path, headers=headers, token=token)
                self.assertEqual(got, status, text)
                self.assertIn(reason, text)
        # The same requests pass with the token and the page's own origin.
        got, _ = p.request("GET", "/api/state", headers={"Origin": f"http://{host}"})
        self.assertEqual(got, 200)
        got, _ = p.request("GET", f"/?token={p.token}", token=False)
        self.assertEqual(got, 200)

    def test_refused_connection_is_closed(self):
        p = self.panel
        host = f"127.0.0.1:{p.port}"
        for name, headers in [
            ("no token", f"Host: {host}\r\n"),
            ("DNS name as Host", f"Host: evil.example:{p.port}\r\nX-Kalvesta-Token: {p.token}\r\n"),
            ("foreign Origin", f"Host: {host}\r\nOrigin: http://evil.example\r\nX-Kalvesta-Token: {p.token}\r\n"),
        ]:
            with self.subTest(name), socket.create_connection((p.address, p.port), timeout=10) as s:
                s.sendall(f"GET /api/state HTTP/1.1\r\n{headers}Connection: keep-alive\r\n\r\n".encode())
                answer = b""
                while chunk := s.recv(4096):  # to the end: the server closes
                    answer += chunk
                self.assertTrue(answer.startswith(b"HTTP/1.1 403"), answer[:100])
                self.assertIn(b"Connection: close", answer)

    def test_bodies_checked_before_the_board(self):
        cases = [
            ("not JSON", "/api/scope", "{channels", 400, "JSON object"),
            ("JSON but not an object", "/api/scope", "[1]", 400, "JSON object"),
            ("channel 3", "/api/scope", '{"channels": "3"}', 400, "channels must be"),
            ("channel as number", "/api/scope", '{"channels": 1}', 400, "channels must be"),
            ("negative period", "/api/scope", '{"period_us": -1}', 400, "period_us must be"),
            ("period too long", "/api/rolling/start", '{"period_us": 1000001}', 400, "period_us must be"),
            ("fractional samples", "/api/rolling/start", '{"samples": 2.5}', 400, "samples must be"),
            ("too many samples for two channels", "/api/rolling/start", '{"samples": 501}', 400, "0 to 500"),
            ("unknown field", "/api/rolling/start", '{"samples": 10, "gain": 3}', 400, "unknown field \"gain\""),
            ("on not a boolean", "/api/scope/continuous", '{"on": "yes"}', 400, "on must be"),
            ("scope of 11 s", "/api/scope", '{"period_us": 1000000, "samples": 11}', 400, "at most 10 s"),
            ("scope of 500 s, the board's count", "/api/scope", '{"period_us": 1000000}', 400, "at most 10 s"),
            ("one channel, 1000 x 10.001 ms", "/api/scope", '{"channels": "1", "period_us": 10001, "samples": 1000}',
             400, "at most 10 s"),
            ("continuous scope of 20 s", "/api/scope/continuous", '{"period_us": 40000, "samples": 500}', 400,
             "at most 10 s"),
            ("words for turning off", "/api/scope/continuous", '{"on": false, "samples": 10}', 400,
             "go with \"on\": true"),
        ]
        before = self.panel.json("GET", "/api/state")["calls"]
        for name, path, body, status, reason in cases:
            with self.subTest(name):
                got, text = self.panel.request("POST", path, raw_body=body,
                                               headers={"Content-Type": "application/json"})
                self.assertEqual(got, status, text)
                self.assertIn(reason, text)
        for content_type, status in [
            ("application/x-www-form-urlencoded", 415),
            ("application/jsonp", 415),
            ("text/json", 415),
            ("", 415),
        ]:
            with self.subTest(content_type):
                got, text = self.panel.request("POST", "/api/scope", raw_body='{"channels": "1"}',
                                               headers={"Content-Type": content_type})
                self.assertEqual((got, "application/json" in text), (status, True))
        # Nothing of it reached the library: no scope or rolling call was made.
        after = self.panel.json("GET", "/api/state")["calls"]
        self.assertEqual([c for c in after if "SCOPE" in c["key"] or "ROLLING" in c["key"]],
                         [c for c in before if "SCOPE" in c["key"] or "ROLLING" in c["key"]])

    def test_media_type_in_any_case(self):
        for content_type in ["application/json", "Application/JSON", "APPLICATION/JSON; charset=UTF-8",
                             "application/json ;charset=utf-8"]:
            with self.subTest(content_type):
                got, text = self.panel.request("POST", "/api/rolling/stop", raw_body="{}",
                                               headers={"Content-Type": content_type})
                self.assertEqual(got, 200, text)

    def test_malformed_and_oversized_requests(self):
        p = self.panel
        for name, raw, status in [
            ("garbage request line", b"HELLO\r\n\r\n", 400),
            ("header too large", b"GET /api/state HTTP/1.1\r\nHost: x\r\nX-Big: " + b"a" * 20000 + b"\r\n\r\n", 413),
            ("body too large", b"POST /api/scope HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", 413),
        ]:
            with self.subTest(name):
                connection = http.client.HTTPConnection("127.0.0.1", p.port, timeout=30)
                connection.connect()
                connection.sock.sendall(raw)
                answer = connection.sock.recv(4096).decode("latin-1")
                connection.close()
                self.assertTrue(answer.startswith(f"HTTP/1.1 {status}"), answer[:200])
        self.assertEqual(p.request("GET", "/api/state")[0], 200)  # still serving

    def test_event_streams_are_bounded(self):
        # Asked for all at once: none is registered yet when the others are checked.
        p = self.panel
        streams = [socket.create_connection((p.address, p.port), timeout=30) for _ in range(30)]
        for s in streams:
            s.sendall(f"GET /api/events?token={p.token} HTTP/1.1\r\nHost: 127.0.0.1:{p.port}\r\n\r\n".encode())
        statuses = [s.recv(12).decode() for s in streams]
        self.assertEqual(sorted(statuses), ["HTTP/1.1 200"] * 16 + ["HTTP/1.1 503"] * 14)
        status, text = self.panel.request("GET", "/api/events")
        self.assertEqual((status, text.strip()), (503, "too many event streams open"))
        for stream in streams:
            stream.close()
        # Closed streams are counted out once the server notices: a new one is served again.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                self.panel.events().close()
                break
            except AssertionError:
                time.sleep(0.1)
        else:
            self.fail("no event stream served after the others closed")

    def test_connections_with_the_token_are_bounded(self):
        p = self.panel
        headers = {"Host": f"127.0.0.1:{p.port}", "X-Kalvesta-Token": p.token}
        held = []
        for _ in range(32):  # kept open between requests, as a browser keeps them
            connection = http.client.HTTPConnection(p.address, p.port, timeout=30)
            connection.request("GET", "/api/state", headers=headers)
            self.assertEqual(connection.getresponse().read()[:1], b"{")
            held.append(connection)
        status, text = p.request("GET", "/api/state")
        self.assertEqual((status, text.strip()), (503, "too many connections open"))
        held.pop().close()
        deadline = time.monotonic() + 10
        while p.request("GET", "/api/state")[0] != 200:  # once the server has noticed
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.05)
        for connection in held:
            connection.close()

    def test_page_is_self_contained(self):
        status, page = self.panel.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn(f'content="{self.panel.token}"', page)
        for asset in ("/panel.js", "/panel.css"):
            status, text = self.panel.request("GET", asset)
            self.assertEqual(status, 200, asset)
            self.assertNotIn("http://", text.replace("http://www.w3.org", ""), asset)
        self.assertNotIn("https://", page)


def first_try_or_again(request):
    """A request on a new connection, made once more if the connection was closed before it was
    read: while a flood of untrusted connections is being accepted, a new one (the page's too,
    before its first request is read) may be the oldest untrusted one and give way. A browser
    makes such a request again; the second one finds the panel still serving."""
    try:
        return request()
    except (http.client.RemoteDisconnected, ConnectionResetError, BrokenPipeError):
        return request()


class Attack:
    """Connections without the token, held open as long as the panel lets them, reopened as soon
    as it closes them: half send their headers a byte at a time, half a request without the token
    and then nothing."""

    def __init__(self, panel, count):
        self.panel, self.count = panel, count
        self.request = f"GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:{panel.port}\r\n".encode()
        self.selector = selectors.DefaultSelector()
        self.stopping = threading.Event()
        self.opened = 0
        self.thread = threading.Thread(target=self.run, daemon=True)

    def __enter__(self):
        for i in range(self.count):
            self.open(slow=i % 2 == 0)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join()
        for key in list(self.selector.get_map().values()):
            key.fileobj.close()
        self.selector.close()

    def open(self, slow):
        try:
            s = socket.create_connection((self.panel.address, self.panel.port), timeout=5)
            s.sendall(self.request[:10] if slow else self.request + b"Connection: keep-alive\r\n\r\n")
        except OSError:
            return  # the panel is gone (Quit) or refused at once: tried again on the next round
        s.setblocking(False)
        self.selector.register(s, selectors.EVENT_READ, {"slow": slow, "sent": 10})
        self.opened += 1

    def run(self):
        next_byte = time.monotonic()
        while not self.stopping.is_set():
            for key, _ in self.selector.select(timeout=0.05):
                try:
                    open_ = bool(key.fileobj.recv(4096))
                except OSError:
                    open_ = False
                if not open_:
                    self.selector.unregister(key.fileobj)
                    key.fileobj.close()
                    self.open(key.data["slow"])
            if time.monotonic() >= next_byte:
                next_byte += 0.2
                for key in list(self.selector.get_map().values()):
                    if key.data["slow"]:
                        try:
                            key.fileobj.send(b"X-Slow: a\r\n"[key.data["sent"] % 11:][:1])
                            key.data["sent"] += 1
                        except OSError:
                            pass
            while len(self.selector.get_map()) < self.count and not self.stopping.is_set():
                self.open(slow=sum(k.data["slow"] for k in self.selector.get_map().values()) < self.count // 2)


class Hostile(PanelCase):
    """Whoever reaches the port without the token cannot keep the page out."""

    def test_token_holder_served_through_200_hostile_connections(self):
        p = Panel(COMMAND, QUIET)  # its own: the test ends it with Quit
        try:
            with Attack(p, 200) as attack:
                time.sleep(0.5)
                events = first_try_or_again(p.events)
                # The page keeps its connection, as a browser does: once its first request has
                # shown the token, the connection is trusted and no attacker can take it.
                page = http.client.HTTPConnection(p.address, p.port, timeout=30)
                self.assertEqual(first_try_or_again(lambda: p.request("GET", "/api/state", connection=page))[0], 200)
                served, begin = 1, time.monotonic()
                while time.monotonic() - begin < 3:
                    self.assertEqual(p.request("GET", "/api/state", connection=page)[0], 200)
                    served += 1
                self.assertIn("readings", [name for (name, _), _ in zip(events, range(3))])
                self.assertGreater(attack.opened, 200)  # the attack reopened what the panel closed
                status, text = first_try_or_again(lambda: p.request("POST", "/api/quit", body={}))
                self.assertEqual(status, 200, text)
                p.process.wait(timeout=30)
            self.assertGreater(served, 10)
        finally:
            self.assertEqual(p.stop(), 0, p.errors)

    def test_untrusted_connection_has_a_short_deadline(self):
        p = self.panel
        trusted = http.client.HTTPConnection(p.address, p.port, timeout=30)
        headers = {"Host": f"127.0.0.1:{p.port}", "X-Kalvesta-Token": p.token}
        trusted.request("GET", "/api/state", headers=headers)
        self.assertEqual(trusted.getresponse().read()[:1], b"{")
        with socket.create_connection((p.address, p.port), timeout=30) as slow:
            slow.sendall(b"GET /api/state HTTP/1.1\r\nHost: ")
            begin = time.monotonic()
            self.assertEqual(slow.recv(4096), b"")
            # The shipped deadline is a few seconds; the other side had 30.
            self.assertLess(time.monotonic() - begin, 10)
            self.assertGreater(time.monotonic() - begin, 2)
        # A connection with the token waits longer between its requests.
        trusted.request("GET", "/api/state", headers=headers)
        self.assertEqual(trusted.getresponse().status, 200)
        trusted.close()


class Readings(PanelCase):
    def test_both_channels_in_volts_and_milliamperes(self):
        readings = self.panel.json("GET", "/api/readings")
        self.assertEqual(readings["errors"], [])
        by_channel = {r["channel"]: r for r in readings["channels"]}
        # 1 V across the board's 1 kOhm load reads 1 mA; the units are the virtual board's
        # description's.
        self.assertEqual((by_channel[1]["voltage"]["symbol"], by_channel[1]["current"]["symbol"]), ("V", "mA"))
        self.assertAlmostEqual(by_channel[1]["voltage"]["value"], 1.5, places=6)
        self.assertAlmostEqual(by_channel[1]["current"]["value"], 1.5, places=6)
        self.assertAlmostEqual(by_channel[2]["voltage"]["value"], -0.25, places=6)
        self.assertEqual({c["name"]: c["code"] for c in readings["calls"]},
                         {"_VOLTMETRE_RESULTATS 1": 0, "_AMPEREMETRE_RESULTATS 1": 0,
                          "_VOLTMETRE_RESULTATS 2": 0, "_AMPEREMETRE_RESULTATS 2": 0})

    def test_state_has_info_texts_and_every_call(self):
        state = self.panel.json("GET", "/api/state")
        self.assertEqual(state["info"]["texts"]["_INFO_BOOT"], "TARVION-SIM/BOOT/1.0")
        self.assertIn("USB", state["info"]["texts"]["_INFO_APPLI"])
        keys = {c["key"]: c for c in state["calls"]}
        for key in ("_VOLTMETRE_START 1", "_VOLTMETRE_START 2", "_AMPEREMETRE_START 2", "_INFO_APPLI_ENCOURS"):
            self.assertEqual(keys[key]["meaning"], "KALVESTA_OK: success")

    def test_readings_stream_about_twice_a_second(self):
        begin, count = time.monotonic(), 0
        for name, data in self.panel.events():
            if name == "readings":
                count += 1
                if count == 4:
                    break
        # The first comes at once; three more at half-second intervals.
        self.assertLess(time.monotonic() - begin, 5)
        self.assertGreaterEqual(time.monotonic() - begin, 1.0)


class Scope(PanelCase):
    def test_captures_in_the_records_units(self):
        # On a USB card the two-channel read copies the unit word; the one-channel read copies
        # three header words, so its unit is not known and its values are raw.
        cases = [
            ("both", {}, [1, 2], 500, [1500, -250], "mV"),
            ("channel 2", {"channels": "2"}, [2], 1000, [-250], None),
            ("both, 200 samples at 50 us", {"samples": 200, "period_us": 50}, [1, 2], 200, [1500, -250], "mV"),
            ("channel 1, 100 samples announced", {"channels": "1", "samples": 100}, [1], 100, [1500], None),
        ]
        for name, body, channels, count, levels, unit in cases:
            with self.subTest(name):
                scope = self.panel.json("POST", "/api/scope", body)
                self.assertEqual(scope["errors"], [])
                self.assertEqual([c["channel"] for c in scope["channels"]], channels)
                self.assertEqual(scope["period_us"], body.get("period_us", 100))
                for c, level in zip(scope["channels"], levels):
                    self.assertEqual(len(c["samples"]), count)
                    self.assertEqual(set(c["samples"]), {level})
                    self.assertEqual(c["unit"]["symbol"] if c["unit"] else None, unit)
                self.assertEqual([c["name"].split()[0] for c in scope["calls"]][1:],
                                 ["_SCOPE_RUN", "_SCOPE_RESULTATS_V1V2" if len(channels) == 2 else "_SCOPE_RESULTATS",
                                  "_SCOPE_STOP"])

    def test_continuous_captures_until_turned_off(self):
        events = self.panel.events()
        self.panel.json("POST", "/api/scope/continuous", {"on": True, "channels": "1", "samples": 200,
                                                          "period_us": 50})
        scopes = 0
        for name, data in events:
            if name == "scope":
                self.assertEqual([c["channel"] for c in data["channels"]], [1])
                self.assertEqual([len(c["samples"]) for c in data["channels"]], [200])
                self.assertEqual(data["period_us"], 50)
                scopes += 1
                if scopes == 2:
                    break
        state = self.panel.json("POST", "/api/scope/continuous", {"on": False})
        self.assertFalse(state["scope_continuous"])


class Rolling(PanelCase):
    def test_stream_keeps_every_read_then_stops(self):
        events = self.panel.events()
        started = self.panel.json("POST", "/api/rolling/start", {"samples": 100})
        self.assertTrue(started["rolling"], started)
        reads = []
        begin = time.monotonic()
        for name, data in events:
            if name == "rolling":
                self.assertEqual(data["errors"], [])
                reads.append(data)
                if len(reads) == 30:
                    break
        elapsed = time.monotonic() - begin
        # Every read follows the one before, its samples where the previous ones ended.
        for before, after in zip(reads, reads[1:]):
            self.assertEqual(after["read"], before["read"] + 1)
            self.assertAlmostEqual(after["first_sample_s"], before["first_sample_s"] + 0.01, places=9)
        for data in reads:
            self.assertEqual([len(c["samples"]) for c in data["channels"]], [100, 100])
            self.assertEqual(set(data["channels"][0]["samples"]), {1500})
            self.assertEqual(data["channels"][1]["unit"]["symbol"], "mV")
            self.assertEqual(data["period_us"], 100)
        # At the board's pace: 100 samples at 100 us is 10 ms a read.
        self.assertLess(elapsed, 10)

        state = self.panel.json("POST", "/api/rolling/stop", {})
        self.assertFalse(state["rolling"])
        calls_before = {c["key"]: c for c in self.panel.json("GET", "/api/state")["calls"]}
        time.sleep(0.3)
        calls_after = {c["key"]: c for c in self.panel.json("GET", "/api/state")["calls"]}
        self.assertEqual(calls_before["_ROLLING_RESULTATS_V1V2"], calls_after["_ROLLING_RESULTATS_V1V2"])


    def test_fast_acquisition_is_read_at_a_bounded_pace(self):
        events = self.panel.events()
        self.assertTrue(self.panel.json("POST", "/api/rolling/start", {"period_us": 1, "samples": 1})["rolling"])
        reads, begin = 0, None
        for name, data in events:
            if name == "rolling":
                begin = begin or time.monotonic()
                reads += 1
                if time.monotonic() - begin >= 1:
                    break
        self.panel.json("POST", "/api/rolling/stop", {})
        # One read each 10 ms at the most; the board would give a chunk each microsecond.
        self.assertLessEqual(reads, 110)
        self.assertGreater(reads, 10)


class Faults(PanelCase):
    CONFIG = QUIET + "fault.measure.3 = status 7\nfault.measure.65 = general 1\n"

    def test_failed_calls_are_reported_with_their_meaning(self):
        readings = self.panel.json("GET", "/api/readings")
        by_channel = {r["channel"]: r for r in readings["channels"]}
        self.assertIsNone(by_channel[1]["voltage"])
        self.assertAlmostEqual(by_channel[2]["voltage"]["value"], -0.25, places=6)
        self.assertEqual(readings["errors"],
                         ["_VOLTMETRE_RESULTATS 1 -> 7: board status 7, passed through: the call failed"])
        # A rolling read that fails stops the acquisition and says why.
        events = self.panel.events()
        self.panel.json("POST", "/api/rolling/start", {})
        for name, data in events:
            if name == "rolling":
                self.assertIn("_ROLLING_RESULTATS_V1V2 -> 254: KALVESTA_EXCHANGE_FAILED", data["errors"][0])
            if name == "rolling_stopped":
                self.assertEqual(data["reason"], "the rolling read failed")
                break
        self.assertFalse(self.panel.json("GET", "/api/state")["rolling"])


class Options(unittest.TestCase):
    def test_wrong_usage(self):
        for args, message in [
            (["--port", "70000"], "--port needs a port number"),
            (["--listen", "bench.local"], "--listen needs an IPv4 or IPv6 address"),
            (["--frobnicate"], "unknown option"),
            (["--card"], "--card needs a value"),
            (["--card", "usb"], "--card takes ISA, USB or USB_JOV, not 'usb'"),
            (["--card", "FOO"], "--card takes ISA, USB or USB_JOV, not 'FOO'"),
            (["--board-file", "no-such.board.json"], "no-such.board.json: cannot be read"),
        ]:
            with self.subTest(args):
                done = subprocess.run(COMMAND + args, capture_output=True, text=True, timeout=120,
                                      stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)

    def test_help_and_version_start_no_board(self):
        for args, expected in [(["--help"], "usage: kalvesta-panel"), (["--version"], "kalvesta-panel 3.1.1\n")]:
            with self.subTest(args):
                done = subprocess.run(COMMAND + args, capture_output=True, text=True, timeout=120,
                                      stdin=subprocess.DEVNULL, env=dict(os.environ, LD_LIBRARY_PATH="/nonexistent"))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertTrue(done.stdout.startswith(expected), done.stdout)
                self.assertNotIn("board", done.stderr)

    def test_listen_on_another_address_keeps_the_token(self):
        panel = Panel(COMMAND, QUIET, ["--listen", "127.0.0.2"])
        try:
            self.assertEqual(panel.address, "127.0.0.2")
            self.assertEqual(panel.request("GET", "/api/state")[0], 200)
            self.assertEqual(panel.request("GET", "/api/state", token=False)[0], 403)
            with self.assertRaises(OSError):  # not on 127.0.0.1 as well
                http.client.HTTPConnection("127.0.0.1", panel.port, timeout=5).connect()
        finally:
            self.assertEqual(panel.stop(), 0, panel.errors)

    def test_without_a_description_values_are_raw(self):
        panel = Panel(COMMAND, QUIET, ["--board-file", "none"])
        try:
            readings = panel.json("GET", "/api/readings")
            reading = {r["channel"]: r for r in readings["channels"]}[1]
            self.assertEqual(reading["voltage"], {"value": 1500000, "symbol": None, "name": "raw"})
            scope = panel.json("POST", "/api/scope", {})
            self.assertIsNone(scope["period_us"])
            self.assertEqual([c["unit"] for c in scope["channels"]], [None, None])
        finally:
            self.assertEqual(panel.stop(), 0, panel.errors)

    def test_no_board(self):
        with self.assertRaisesRegex(RuntimeError, "board start failed: _WAITBOARDINIT -> 254"):
            Panel(COMMAND, "boards = 0\n")


if __name__ == "__main__":
    separator = sys.argv.index("--")
    group = sys.argv[1]
    COMMAND = sys.argv[separator + 1:]
    suite = unittest.defaultTestLoader.loadTestsFromName(group, sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
