#!/usr/bin/env python3
"""Capture both channels with the oscilloscope and save the plot as a PNG (matplotlib).

Run it against the virtual board of the default build tree, from the source tree (the demo's
signals, on a USB card, whose headers carry the channels' units):

    KALVESTA_SIM_CONFIG=drivers/sim/demo-signals.ini PYTHONPATH=bindings/python LD_LIBRARY_PATH=build/linux/sim:build/linux/lib python3 examples/python/scope.py --card USB build/linux/scope.png

The time axis and the units come from the board's description (the virtual board ships its
own); without one the plot shows raw samples against the sample number, labelled raw.
"""
import argparse

import kalvesta


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("png", nargs="?", default="scope.png", help="the PNG to write (scope.png)")
    parser.add_argument("--card", default="ISA", help="the card kind: ISA, USB or USB_JOV (ISA)")
    parser.add_argument("--samples", type=int, default=500, help="samples per channel (500)")
    parser.add_argument("--period", type=float, default=100e-6, help="sample period in seconds (100e-6)")
    options = parser.parse_args()

    with kalvesta.open(card=options.card) as board:
        capture = board.scope(channels=(1, 2), period=options.period, samples=options.samples)
        capture.plot(options.png, title=f"{board.application_info()}: both channels")
    print(capture)
    for channel in capture.channels:
        print(f"{channel.label}: {channel.values.min():g} to {channel.values.max():g}")
    print(f"plot written to {options.png}")


if __name__ == "__main__":
    main()
