"""Captures as sigrok session files, which PulseView and sigrok-cli open.

    from kalvesta import sigrok
    sigrok.write_session("scope.sr", [("channel 1", volts, "V"), ("channel 2", raw, None)], 10000)

A session file (version 2) is a zip archive of "version" (the text "2"), "metadata" (an INI
text naming the device's sample rate and its analog channels) and each channel's samples as
little-endian float32, in chunks "analog-1-<channel>-<chunk>". kalvesta-cli --sigrok writes
the same files.

The format keeps no unit: sigrok's readers label every analog channel in volts. So the name of
each channel in the file carries its unit, "channel 1 (mV)", or "channel 1 (raw)" for values
that no board description gave a unit.
"""
import math
import os
import sys
import zipfile
from array import array

__all__ = ["write_session"]

# Samples of a channel in one chunk (4 MiB of float32): a long capture is converted and
# written a chunk at a time.
CHUNK_SAMPLES = 1 << 20

def write_session(path, channels, samplerate_hz):
    """Writes the channels to `path` as a sigrok session file; returns the sample rate the file
    states (whole hertz), or None.

    `channels` is a list of (name, values, unit): `values` a sequence or one-dimensional numpy
    array of numbers, stored as float32 (channels may differ in length); `unit` the symbol of
    the values' unit ("mV"), or None for raw values. The file names the channel "NAME (UNIT)"
    or "NAME (raw)".

    `samplerate_hz` is the sample rate, or None where nothing gives it: the samples then stand
    by their index. sigrok keeps whole hertz; a rate that whole hertz would misstate by more
    than a thousandth (possible only below 500 Hz) is left out the same way,
    and the return value says so.

    Raises ValueError for no channels, a name or unit that is empty or holds a control
    character, a values array of more than one dimension, or a rate that is no positive
    number; TypeError for values that are not numbers (a value beyond float32 is stored as
    infinity). It leaves no partial file at `path`.
    """
    rate = _whole_hertz(samplerate_hz)
    channels = [_channel(number, channel) for number, channel in enumerate(channels, 1)]
    if not channels:
        raise ValueError("a sigrok session needs at least one channel")
    metadata = ["[device 1]"]
    if rate is not None:
        metadata.append(f"samplerate={rate}")
    metadata.append(f"total analog={len(channels)}")
    metadata += [f"analog{i}={_ini_value(name)}" for i, (name, _) in enumerate(channels, 1)]
    try:
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("version", "2")
            for number, (_, values) in enumerate(channels, 1):
                # sigrok's reader takes an empty chunk for a broken file: none for no samples.
                for chunk, start in enumerate(range(0, len(values), CHUNK_SAMPLES), 1):
                    archive.writestr(f"analog-1-{number}-{chunk}", _float32(values[start:start + CHUNK_SAMPLES]))
            archive.writestr("metadata", "\n".join(metadata) + "\n")
    except BaseException:
        try:
            os.remove(path)
        except OSError:
            pass
        raise
    return rate


def _whole_hertz(samplerate_hz):
    if samplerate_hz is None:
        return None
    try:
        exact = float(samplerate_hz)
    except (TypeError, ValueError):
        exact = math.nan
    if isinstance(samplerate_hz, (bool, str)) or not exact > 0 or not math.isfinite(exact):
        raise ValueError(f"the sample rate must be a positive number of hertz, not {samplerate_hz!r}")
    rate = round(exact)
    return rate if rate >= 1 and abs(rate - exact) <= exact * 1e-3 else None


def _channel(number, channel):
    try:
        name, values, unit = channel
    except (TypeError, ValueError):
        raise ValueError(f"channel {number}: give (name, values, unit), not {channel!r}") from None
    for what, text in (("name", name), ("unit", unit)):
        if what == "unit" and text is None:
            continue
        if not isinstance(text, str) or not text.strip():
            raise ValueError(f"channel {number}: the {what} must be a text that is not empty, not {text!r}")
        if any(ord(c) < 0x20 or ord(c) == 0x7F for c in text):
            raise ValueError(f"channel {number}: the {what} {text!r} holds a control character")
    if getattr(values, "ndim", 1) != 1:
        raise ValueError(f"channel {number}: the values must be one-dimensional, not of {values.ndim} dimensions")
    if not hasattr(values, "__len__"):
        values = list(values)
    return f"{name} ({unit if unit is not None else 'raw'})", values


def _float32(values):
    """Little-endian float32 bytes of a sequence or numpy array of numbers."""
    if hasattr(values, "astype") and hasattr(values, "tobytes"):  # numpy, without importing it
        if values.dtype.kind not in "biuf":
            raise TypeError(f"the values must be numbers, not of dtype {values.dtype}")
        return values.astype("<f4").tobytes()
    data = array("f", values)
    if sys.byteorder == "big":
        data.byteswap()
    return data.tobytes()


def _ini_value(text):
    """The metadata's INI reader trims blanks at either end and reads a backslash as an escape."""
    value = text.replace("\\", "\\\\")
    if value.startswith(" "):
        value = "\\s" + value[1:]
    if value.endswith(" "):
        value = value[:-1] + "\\s"
    return value
