"""A kalvesta-panel process against the virtual board, for the tests: started in a scratch
directory with a configuration of its own, its address read from what it prints, and
stopped through its Quit call (killed only when that fails)."""
import http.client
import json
import os
import re
import subprocess
import tempfile
import threading
import time

STARTUP_SECONDS = 60  # Wine's first start in a fresh prefix is slow


class Panel:
    def __init__(self, command, config="", args=()):
        self.dir = tempfile.TemporaryDirectory(prefix="kalvesta-panel-")
        with open(os.path.join(self.dir.name, "sim.ini"), "w") as f:
            f.write(config)
        env = dict(os.environ, KALVESTA_SIM_CONFIG="sim.ini", KALVESTA_SIM_EEPROM="eeprom.bin")
        self.process = subprocess.Popen(list(command) + ["--port", "0"] + list(args), cwd=self.dir.name, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        self.lines = []
        self.url = None
        found = threading.Event()

        def read_output():
            for line in self.process.stdout:
                self.lines.append(line)
                m = re.search(r"open (http://([0-9.]+):(\d+)/\?token=([0-9a-f]{32}))", line)
                if m:
                    self.url, self.address, self.port, self.token = m[1], m[2], int(m[3]), m[4]
                    found.set()
            found.set()

        self.reader = threading.Thread(target=read_output, daemon=True)
        self.reader.start()
        found.wait(STARTUP_SECONDS)
        if self.url is None:
            self.stop()
            raise RuntimeError(f"the panel printed no address: {''.join(self.lines)}{self.errors}")

    def request(self, method, path, body=None, headers=None, token=True, raw_body=None, connection=None):
        """One request: on a connection of its own, closed after it, or on the given one, kept."""
        kept = connection is not None
        connection = connection or http.client.HTTPConnection(self.address, self.port, timeout=30)
        sent = {"Host": f"{self.address}:{self.port}"}
        if token:
            sent["X-Kalvesta-Token"] = self.token
        if body is not None:
            raw_body = json.dumps(body)
            sent["Content-Type"] = "application/json"
        sent.update(headers or {})
        connection.request(method, path, body=raw_body, headers=sent)
        response = connection.getresponse()
        text = response.read().decode("utf-8", "replace")
        if not kept:
            connection.close()
        return response.status, text

    def json(self, method, path, body=None):
        status, text = self.request(method, path, body)
        if status != 200:
            raise AssertionError(f"{method} {path}: {status} {text}")
        return json.loads(text)

    def events(self, timeout=30):
        """The event stream, connected at once, iterated as (name, data) pairs."""
        return EventStream(self, timeout)

    def stop(self):
        if self.process.poll() is None and self.url is not None:
            try:
                self.request("POST", "/api/quit", body={})
            except OSError:
                pass
        try:
            self.process.wait(timeout=STARTUP_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.join(timeout=5)
        self.errors = self.process.stderr.read()
        code = self.process.returncode
        self.dir.cleanup()
        return code


class EventStream:
    def __init__(self, panel, timeout):
        self.connection = http.client.HTTPConnection(panel.address, panel.port, timeout=timeout)
        self.connection.request("GET", f"/api/events?token={panel.token}",
                                headers={"Host": f"{panel.address}:{panel.port}"})
        self.response = self.connection.getresponse()
        if self.response.status != 200:
            raise AssertionError(f"event stream: {self.response.status}")

    def close(self):
        self.response.close()
        self.connection.close()

    def __iter__(self):
        try:
            name, data = None, None
            for line in self.response:
                line = line.decode().rstrip("\n")
                if line.startswith("event: "):
                    name = line[7:]
                elif line.startswith("data: "):
                    data = json.loads(line[6:])
                elif line == "" and name:
                    yield name, data
                    name, data = None, None
        finally:
            self.close()
