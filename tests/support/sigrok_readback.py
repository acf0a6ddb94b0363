"""A sigrok session file as Debian's sigrok-cli reads it back: the tests of every writer
(kalvesta-cli --sigrok, kalvesta.sigrok) judge their files by what sigrok itself makes of them.

    session = read_session("capture.sr")
    session.samplerate   # Hz, or None when the file gives none
    session.names        # the analog channels' names, in order
    session.count        # samples a channel, as sigrok counts them
    session.values       # per channel, the float32 values, exactly (through sigrok's WAV output)

scripts/setup installs sigrok-cli: without it the tests fail and say so.
"""
import os
import re
import shutil
import struct
import subprocess
import tempfile
from collections import namedtuple

Session = namedtuple("Session", "samplerate names count values")


class SigrokMissing(AssertionError):
    pass


def sigrok_cli():
    found = shutil.which("sigrok-cli")
    if found is None:
        raise SigrokMissing("sigrok-cli not found: install the Debian package sigrok-cli (scripts/setup does)")
    return found


def _run(*args):
    done = subprocess.run([sigrok_cli(), *args], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"sigrok-cli {' '.join(args)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


def _wav_channels(path, channels):
    """Sigrok writes float WAV (format 3) with the channels interleaved, its data chunk's size
    left open (0xFFFFFFFF): the samples run to the end of the file. Without samples it writes
    nothing at all."""
    data = open(path, "rb").read()
    if not data:
        return [[] for _ in range(channels)]
    fmt = data.index(b"fmt ")
    tag, count = struct.unpack_from("<HH", data, fmt + 8)
    assert tag == 3 and count == channels, (tag, count)
    start = data.index(b"data") + 8
    values = struct.unpack(f"<{(len(data) - start) // 4}f", data[start:start + (len(data) - start) // 4 * 4])
    return [list(values[c::channels]) for c in range(channels)]


def read_session(path):
    show = _run("-i", os.fspath(path), "--show")
    rate = re.search(r"^Samplerate: (\d+)$", show, re.M)
    names = re.findall(r"^- (.*): analog$", show, re.M)
    count = re.search(r"^Analog sample count: (\d+)$", show, re.M)
    with tempfile.TemporaryDirectory(prefix="sigrok-readback-") as scratch:
        wav = os.path.join(scratch, "values.wav")
        _run("-i", os.fspath(path), "-O", "wav", "-o", wav)
        values = _wav_channels(wav, len(names))
    return Session(int(rate[1]) if rate else None, names, int(count[1]) if count else 0, values)
