#!/usr/bin/env python3
"""A short measurement through the Python binding: start the board, read the voltage of both
channels, capture channel 1 with the oscilloscope, print the firmware text, close.

Run it against the virtual board of the default build tree, from the source tree:

    PYTHONPATH=bindings/python LD_LIBRARY_PATH=build/linux/sim:build/linux/lib python3 examples/python/measure.py

or name the library with KALVESTA_LIBRARY=/path/to/libkalvesta.so. The one argument is the
card kind (ISA, USB or USB_JOV; ISA, the virtual board's default, when none is given).
Values carry the units the board's description gives (the virtual board ships its own),
raw values labelled raw where there is none.
"""
import sys

import kalvesta
from kalvesta import board

BOARD = 0


def shown(value):
    """A result word in its unit, or raw."""
    return f"{value.value:.3f} {value.unit.symbol}" if value.unit else f"{value.raw} (raw)"


def check(outcome):
    """Stops the run with the export's name and its code when a call did not succeed."""
    if not outcome.ok:
        sys.exit(f"{outcome.name} failed: {kalvesta.describe(outcome.code)}")
    return outcome


def main():
    lib = kalvesta.Kalvesta()
    code, drivers = check(lib.WAITBOARDINIT(0, 0))
    print(f"library: {lib.loaded_from}; {drivers} board driver(s)")
    check(lib.APPLI_START(BOARD, sys.argv[1] if len(sys.argv) > 1 else "ISA"))
    try:
        for channel in (1, 2):
            check(lib.VOLTMETRE_START(BOARD, channel, 1, 0, 0, 0, 0))
            reading = check(lib.VOLTMETRE_RESULTATS(BOARD, channel)).results[0]
            print(f"channel {channel}: {shown(reading)}")

        check(lib.SCOPE_INIT_ACQUIS(BOARD, 1, 0, 0, 0, 0, 0))
        check(lib.SCOPE_RUN(BOARD, 1))
        capture = check(lib.SCOPE_RESULTATS(BOARD, 1))
        [samples] = capture.samples
        meaning = capture.meaning
        every = f" every {meaning.period_s * 1e6:g} us" if meaning.period_s else ""
        unit = meaning.units[0].symbol if meaning.units[0] else "(raw)"
        print(f"scope: {len(samples)} samples{every}, from {min(samples)} to {max(samples)} {unit}")
        check(lib.SCOPE_STOP(BOARD, 1))

        print(f"firmware: {check(lib.INFO_APPLI(BOARD)).value}")
    finally:
        lib.CLOSEBOARD()
        lib.CLEANUPMEAS()


if __name__ == "__main__":
    main()
