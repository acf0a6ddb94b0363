#!/usr/bin/env python3
"""Every shell command the documents give, run as written from the source tree.

usage: documented_commands.py SOURCE_DIR WORK_DIR

Each ```sh block of the Markdown documents, and the commands in the examples' own comments,
runs in a bash of its own (-e: every line must succeed) from the source tree, with the
environment of a new shell: no LD_LIBRARY_PATH, PYTHONPATH or KALVESTA_* of the caller.
PREFIX, where the documents install, names a folder under WORK_DIR, and the .debs are
unpacked there for the commands that run what they install in /usr. The blocks that build
and test whole trees are the ones scripts/test runs itself; they are named in NOT_HERE.
The KALVESTA.INI of the README must turn the trace on.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

DOCUMENTS = ["README.md", "docs/host-guide.md", "docs/recording.md", "docs/remote.md", "docs/board-description.md", "docs/sigrok.md", "drivers/sim/README.md", "bindings/README.md"]

# The examples' documented lines: (file, the comment's prefix, the first words of its lines).
EXAMPLE_COMMENTS = [
    ("examples/c/CMakeLists.txt", "#   ", ("cmake ", "LD_LIBRARY_PATH=")),
    ("examples/cpp/CMakeLists.txt", "#   ", ("cmake ", "LD_LIBRARY_PATH=")),
    ("examples/python/measure.py", "    ", ("PYTHONPATH=",)),
    ("examples/python/scope.py", "    ", ("KALVESTA_SIM_CONFIG=", "PYTHONPATH=")),
    ("examples/python/rolling_log.py", "    ", ("PYTHONPATH=",)),
    ("examples/csharp/Measure.cs", "//   ", ("mcs ", "LD_LIBRARY_PATH=")),
    ("examples/csharp/Scope.cs", "//   ", ("mcs ", "LD_LIBRARY_PATH=")),
    ("examples/csharp/RollingLog.cs", "//   ", ("mcs ", "LD_LIBRARY_PATH=")),
]

# Blocks run elsewhere, by the first line: scripts/test builds and tests these very trees,
# and running ctest from inside ctest would start this test again.
NOT_HERE = {
    "cmake --preset linux && cmake --build --preset linux && ctest --preset linux":
        "scripts/test configures, builds and tests the linux, win32 and linux-asan trees so",
}



def markdown_blocks(path):
    text = open(path, encoding="utf-8").read()
    return [m.group(1) for m in re.finditer(r"^```sh\n(.*?)^```", text, re.M | re.S)]


def comment_commands(path, prefix, starts):
    lines = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith(prefix) and line[len(prefix):].startswith(starts):
            lines.append(line[len(prefix):])
    if not lines:
        raise SystemExit(f"{path}: no documented command found")
    return "\n".join(lines) + "\n"


def fresh_environment(work):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LD_LIBRARY_PATH", "LD_PRELOAD", "PYTHONPATH") and not k.startswith(("KALVESTA_", "ASAN_", "UBSAN_"))}
    # Debian's python3, with the numpy and matplotlib scripts/setup installs, is the one the
    # documents mean: a pyenv ahead of it answers with the system's, and the folder of its own
    # version that it put first on PATH to run this script is left out.
    pyenv_versions = os.path.join(env["PYENV_ROOT"], "versions", "") if env.get("PYENV_ROOT") else None
    path = [p for p in env.get("PATH", "/usr/bin:/bin").split(os.pathsep)
            if not (pyenv_versions and p.startswith(pyenv_versions))]
    env["PYENV_VERSION"] = "system"
    env["PATH"] = os.pathsep.join([f"{work}/debroot/usr/bin"] + path)
    env["PREFIX"] = f"{work}/prefix"
    return env


def unpack_debs(source, root):
    """The .debs the README's cpack made, unpacked as dpkg would install them."""
    debs = sorted(f for f in os.listdir(f"{source}/build/linux") if f.endswith(".deb"))
    if not debs:
        raise SystemExit("no .debs in build/linux: the README's cpack block makes them first")
    for deb in debs:
        subprocess.run(["dpkg-deb", "-x", f"{source}/build/linux/{deb}", root], check=True)


def run_block(source, work, where, block):
    script = block
    if re.search(r"/usr/lib/x86_64-linux-gnu/kalvesta/(sim|remote)\b", script):
        root = f"{work}/debroot"
        unpack_debs(source, root)
        script = script.replace("/usr/lib/", f"{root}/usr/lib/")
    print(f"==== {where}\n{block}", flush=True)
    # The block runs in a session of its own, its output in a file: a program it left running
    # (a server started with &, when a later line failed) neither holds the test open through
    # a pipe nor outlives the block.
    with tempfile.TemporaryFile("w+") as out:
        shell = subprocess.Popen(["bash", "-e", "-c", script], cwd=source, env=fresh_environment(work),
                                 stdout=out, stderr=subprocess.STDOUT, text=True, start_new_session=True)
        try:
            code = shell.wait(timeout=600)
        except subprocess.TimeoutExpired:
            code = "timed out after 600 s"
        finally:
            try:
                os.killpg(shell.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            shell.wait()
        out.seek(0)
        output = out.read().strip()
    print("\n".join(output.splitlines()[-15:]))
    if code != 0:
        print(f"FAILED ({code}): {where}")
        return False
    return True


def readme_ini_turns_the_trace_on(source, work):
    text = open(f"{source}/README.md", encoding="utf-8").read()
    ini = re.search(r"^```ini\n(\[CONFIG\]\n.*?)^```", text, re.M | re.S).group(1)
    cli = f"{source}/build/linux/bin/kalvesta-cli"
    env = dict(fresh_environment(work), LD_LIBRARY_PATH=f"{source}/build/linux/sim")
    traced = {}
    for name, content in (("as written", ini), ("with a note after the value", ini.replace("Debug=yes", "Debug=yes ; note"))):
        folder = tempfile.mkdtemp(dir=work)
        with open(f"{folder}/KALVESTA.INI", "w") as f:
            f.write(content)
        done = subprocess.run([cli, "call", "_INFO_BOOT"], cwd=folder, env=env, capture_output=True, text=True, timeout=60)
        traced[name] = done.returncode == 0 and "Kalvesta : INFO_BOOT" in done.stderr
    print(f"==== README.md KALVESTA.INI: trace {traced}")
    # The text says a note on the value line leaves the trace off: both halves hold.
    return traced == {"as written": True, "with a note after the value": False}


def main(source, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    have_win32 = os.path.exists(f"{source}/build/win32/build.ninja")
    ok = True
    ran = skipped = 0
    blocks = [(f"{doc} block {n}", block) for doc in DOCUMENTS for n, block in enumerate(markdown_blocks(f"{source}/{doc}"), 1)]
    blocks += [(f"{path} comment", comment_commands(f"{source}/{path}", prefix, starts)) for path, prefix, starts in EXAMPLE_COMMENTS]
    for where, block in blocks:
        first = block.splitlines()[0]
        if first in NOT_HERE:
            print(f"==== {where}: run by scripts/test ({NOT_HERE[first]})")
            skipped += 1
            continue
        if re.search(r"win32|wine|mingw", block) and not have_win32:
            print(f"==== {where}: needs the win32 tree (scripts/test builds it first)")
            skipped += 1
            continue
        ok = run_block(source, work, where, block) and ok
        ran += 1
    ok = readme_ini_turns_the_trace_on(source, work) and ok
    print(f"documented commands: {ran} blocks ran, {skipped} left to scripts/test or the win32 tree")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
