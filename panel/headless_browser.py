#!/usr/bin/env python3
"""Headless Chromium driven over its DevTools pipe: open a page, wait for what its script
shows, read values from it, take a screenshot. No package beyond Python and the browser.

usage as a tool: headless_browser.py screenshot URL OUT.png [--click ID]... [--wait JS-EXPRESSION]
It clicks the page's elements of these ids once the page is live, waits until the expression
is true (by default: readings, a scope trace and a rolling chart shown) and takes the picture.
The browser is found on PATH (chromium, chromium-browser, google-chrome) or in
KALVESTA_CHROMIUM.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--remote-debugging-pipe", "about:blank",
]


def find_chromium():
    named = os.environ.get("KALVESTA_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


class Browser:
    """One browser with one page; every call waits for its answer."""

    def __init__(self, width=1280, height=1000):
        chromium = find_chromium()
        if chromium is None:
            raise RuntimeError("no chromium on PATH (set KALVESTA_CHROMIUM)")
        self.profile = tempfile.TemporaryDirectory(prefix="kalvesta-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        flags = list(FLAGS) + [f"--user-data-dir={self.profile.name}", f"--window-size={width},{height}"]
        # The browser's sandbox refuses to start as root; a user's run keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")

        def pipes_as_3_and_4():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.process = subprocess.Popen([chromium] + flags, preexec_fn=pipes_as_3_and_4, pass_fds=(3, 4),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self.session = None
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.send("Page.enable")
        self.send("Runtime.enable")

    def send(self, method, params=None, timeout=30):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            answer = self._read_message()
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
        raise TimeoutError(method)

    def _read_message(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self._buffer += chunk
        text, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(text)

    def open(self, url):
        self.send("Page.navigate", {"url": url})

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20):
        """Polls until the expression is true; returns whether it became so."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if self.evaluate(expression):
                    return True
            except RuntimeError:
                pass  # the page is still loading
            time.sleep(0.1)
        return False

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        self.profile.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# The page shows live readings, a scope trace and a rolling chart that has scrolled.
PANEL_LIVE = ("Number(document.body.dataset.readings) >= 2 && Number(document.body.dataset.scopePoints) > 0 "
              "&& Number(document.body.dataset.rollingReads) >= 5")


def main(argv):
    import argparse
    parser = argparse.ArgumentParser(prog="headless_browser.py")
    parser.add_argument("command", choices=["screenshot"])
    parser.add_argument("url")
    parser.add_argument("out")
    parser.add_argument("--click", action="append", default=[])
    parser.add_argument("--wait", default=PANEL_LIVE)
    options = parser.parse_args(argv[1:])
    with Browser(height=1250) as browser:
        browser.open(options.url)
        if not browser.wait_for("Number(document.body.dataset.readings) >= 1"):
            print("headless_browser: the page never became live", file=sys.stderr)
            return 1
        for element in options.click:
            browser.evaluate(f"document.getElementById({json.dumps(element)}).click()")
        if not browser.wait_for(options.wait):
            print(f"headless_browser: the page never showed {options.wait}", file=sys.stderr)
            return 1
        time.sleep(0.3)  # the last frame of the charts
        browser.screenshot(options.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
