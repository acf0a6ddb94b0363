#!/usr/bin/env python3
"""An installed host reaches an installed board server through the installed network driver.

usage: remote_session.py [--runner RUNNER] SERVER SERVED_DRIVER -- HOST [ARGUMENT...]

SERVER serves SERVED_DRIVER (a virtual board) on a free loopback port to one client. HOST runs
with the environment given, in which the caller makes the network driver the one it loads;
its settings are the file KALVESTA_REMOTE_SETTINGS names. With RUNNER (Wine) both run under it,
and the settings are kalvesta-remote.json beside the host program, as a Windows host has them
(the host copied, with the network driver and the library beside it, to a directory of its
own). Passes when the host exits 0 and the server's log shows the client's calls alone.
"""
import json
import os
import subprocess
import sys
import tempfile


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def main(argv):
    runner = []
    if argv[:1] == ["--runner"]:
        runner, argv = [argv[1]], argv[2:]
    split = argv.index("--")
    server, served_driver = argv[:split]
    host = argv[split + 1:]
    env = dict(os.environ)
    with tempfile.TemporaryDirectory(prefix="kalvesta-installed-remote-") as work:
        keys = os.path.join(work, "keys.json")
        log = os.path.join(work, "served.jsonl")
        if runner:
            keys, log, served_driver = windows_path(keys), windows_path(log), windows_path(served_driver)
        done = subprocess.run(runner + [server, "add-client", "installed", "--keys", keys],
                              capture_output=True, text=True, timeout=120, cwd=work)
        if done.returncode != 0:
            sys.exit(f"add-client failed ({done.returncode}): {done.stdout}{done.stderr}")
        token = done.stdout.strip()
        served = subprocess.Popen(runner + [server, "--driver", served_driver, "--keys", keys, "--listen",
                                            "127.0.0.1:0", "--log", log],
                                  cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if runner:
            settings = os.path.join(os.path.dirname(os.path.abspath(host[0])), "kalvesta-remote.json")
        else:
            settings = env["KALVESTA_REMOTE_SETTINGS"] = os.path.join(work, "remote.json")
        try:
            line = served.stdout.readline().strip()
            if "kalvesta-board-server: serving 1 board(s)" not in line:
                served.kill()
                sys.exit(f"the server did not start: {line}{served.communicate()[1]}")
            port = int(line.rsplit(":", 1)[1])
            with open(settings, "w") as f:
                json.dump({"server": f"127.0.0.1:{port}", "client": "installed", "token": token}, f)
            os.chmod(settings, 0o600)
            ran = subprocess.run(runner + host, capture_output=True, text=True, timeout=120, cwd=work, env=env)
            print(ran.stdout + ran.stderr)
            if ran.returncode != 0:
                sys.exit(f"the host failed ({ran.returncode}) through the network driver")
        finally:
            if os.path.exists(settings):
                os.remove(settings)
            served.kill()
            served.communicate()
        with open(os.path.join(work, "served.jsonl")) as f:
            calls = [json.loads(line) for line in f.read().splitlines()[1:]]
        clients = {call["client"] for call in calls}
        if not calls or clients != {"installed"}:
            sys.exit(f"the served log shows calls of {clients or 'no one'}, not of the installed client alone")
        print(f"{len(calls)} calls served to the installed client")


if __name__ == "__main__":
    main(sys.argv[1:])
