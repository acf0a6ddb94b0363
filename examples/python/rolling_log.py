#!/usr/bin/env python3
"""Log a rolling acquisition of both channels to CSV, read after read, until Ctrl-C.

Run it against the virtual board of the default build tree, from the source tree; --reads
stops it after that many reads, Ctrl-C at any time:

    PYTHONPATH=bindings/python LD_LIBRARY_PATH=build/linux/sim:build/linux/lib python3 examples/python/rolling_log.py --reads 20 build/linux/rolling.csv

Every row is one sample: the read, the sample's number since the start, its time in seconds
(empty without a board description's period) and both channels in the description's units
(raw, and labelled so, without one). Each read is written whole before the next is asked
for, so a file stopped by Ctrl-C ends on a complete read; the board is closed either way.
"""
import argparse
import csv
import io

import kalvesta


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("csv", nargs="?", default="rolling.csv", help="the CSV file to write (rolling.csv)")
    parser.add_argument("--card", default="ISA", help="the card kind: ISA, USB or USB_JOV (ISA)")
    parser.add_argument("--reads", type=int, default=None, help="stop after this many reads (default: Ctrl-C)")
    parser.add_argument("--samples", type=int, default=100, help="samples per channel and read (100)")
    parser.add_argument("--period", type=float, default=1e-3, help="sample period in seconds (1e-3)")
    options = parser.parse_args()

    reads = samples = 0
    with open(options.csv, "w", newline="", encoding="utf-8") as out:
        try:
            with kalvesta.open(card=options.card) as board:
                print(f"logging {board.application_info()} to {options.csv}; Ctrl-C stops", flush=True)
                for chunk in board.rolling(channels=(1, 2), period=options.period, samples=options.samples,
                                           reads=options.reads):
                    rows = io.StringIO()
                    writer = csv.writer(rows)
                    if chunk.read == 1:
                        writer.writerow(chunk.csv_header())
                    chunk.write_csv(writer)
                    out.write(rows.getvalue())
                    out.flush()
                    reads, samples = chunk.read, samples + len(chunk)
            stopped = "done"
        except KeyboardInterrupt:
            stopped = "stopped by Ctrl-C"
    print(f"{stopped}: {reads} reads, {samples} samples per channel in {options.csv}; board closed")


if __name__ == "__main__":
    main()
