#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal, types Ctrl-C there once its output shows READY, and
checks that the output then holds each EXPECTED text, in the order given.

usage: ctrl_c.py READY [EXPECTED ...] -- PROGRAM [ARGUMENT ...]

Prints what the program wrote and its exit status; ends with 0 when the program ended with
0 and every text came in its order, else 1. Mono raises Console.CancelKeyPress for a Ctrl-C
typed at a terminal (its console driver needs one), which is how a user stops a program that
runs until Ctrl-C.
"""
import os
import pty
import select
import sys
import time


def run(ready, command):
    """The program's output (line ends as "\\n") and exit status, and whether Ctrl-C was typed."""
    env = dict(os.environ, TERM=os.environ.get("TERM") or "xterm")
    pid, terminal = pty.fork()
    if pid == 0:
        os.execvpe(command[0], command, env)
    output = b""
    typed = False
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        readable, _, _ = select.select([terminal], [], [], 0.2)
        if readable:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # the program ended and closed the terminal
                break
            if not chunk:
                break
            output += chunk
        if not typed and ready.encode() in output:
            time.sleep(0.5)  # a few reads into the acquisition
            os.write(terminal, b"\x03")
            typed = True
    else:
        os.kill(pid, 9)
        print("ctrl_c.py: the program did not end within 60 s", file=sys.stderr)
    _, status = os.waitpid(pid, 0)
    return output.decode("utf-8", "replace").replace("\r\n", "\n"), os.waitstatus_to_exitcode(status), typed


def main(argv):
    if "--" not in argv or argv.index("--") < 1 or argv.index("--") == len(argv) - 1:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    split = argv.index("--")
    ready, expected, command = argv[0], argv[1:split], argv[split + 1:]
    output, code, typed = run(ready, command)
    sys.stdout.write(output)
    print(f"\nexit status {code}")
    good = typed and code == 0
    if not typed:
        print(f"ctrl_c.py: no output held {ready!r}", file=sys.stderr)
    at = 0
    for text in expected:
        found = output.find(text, at)
        if found < 0:
            print(f"ctrl_c.py: {text!r} did not follow", file=sys.stderr)
            good = False
            break
        at = found + len(text)
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
