#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal, types Ctrl-C there once its output shows a line
holding READY, prints what it wrote and "exit status N", and ends with that status.

usage: ctrl_c.py READY PROGRAM [ARGUMENT ...]

Mono raises Console.CancelKeyPress for a Ctrl-C typed at a terminal (its console driver
needs one), which is how a user stops a program that runs until Ctrl-C.
"""
import os
import pty
import select
import sys
import time


def main(ready, command):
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
    sys.stdout.write(output.decode("utf-8", "replace").replace("\r\n", "\n"))
    if not typed:
        print(f"ctrl_c.py: no line holding {ready!r} came", file=sys.stderr)
        return 1
    code = os.waitstatus_to_exitcode(status)
    print(f"\nexit status {code}")  # after the terminal reset the program writes last
    return code


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
