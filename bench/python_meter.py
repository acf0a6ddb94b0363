#!/usr/bin/env python3
"""What a high-level meter read of the Python binding costs beyond the same read through raw ctypes.

usage: python_meter.py BENCH_TREE [REPETITIONS]   (scripts/bench --python runs it)

Over the benchmark's own driver (bench/driver: every send answered at once with a prepared
status, every fetch with a prepared 36-byte reply), the library of BENCH_TREE, and the virtual
board's description (so that the reading is scaled and named). Three ways to read channel 1's
voltage, each _VOLTMETRE_START then _VOLTMETRE_RESULTATS:

  raw ctypes   the two exports called through ctypes with their argument types set and a result
               array allocated once: the least a Python host can do;
  mirror       kalvesta.raw's methods (argument checks, allocation per call, an Outcome);
  Board        kalvesta.open()'s board.voltage(1): a Reading in volts, raising on failure.

Google Benchmark drives C++, not Python: this script times with time.perf_counter_ns, as many
repetitions as asked, and prints the median per read and the Board's cost beyond raw ctypes.
"""
import ctypes
import os
import pathlib
import statistics
import struct
import sys
import time

SOURCE = pathlib.Path(__file__).resolve().parents[1]
LOOPS = 20000


class Status(ctypes.LittleEndianStructure):
    _pack_ = 1
    _fields_ = [("Status_General", ctypes.c_uint16), ("Status_Comm", ctypes.c_uint16),
                ("Received_Data_Size", ctypes.c_uint32)]


def median_ns(call, repetitions):
    for _ in range(LOOPS // 10):  # warm up
        call()
    runs = []
    for _ in range(repetitions):
        start = time.perf_counter_ns()
        for _ in range(LOOPS):
            call()
        runs.append((time.perf_counter_ns() - start) / LOOPS)
    return statistics.median(runs), min(runs), max(runs)


def main(tree, repetitions):
    tree = pathlib.Path(tree).resolve()
    sys.path.insert(0, str(SOURCE / "bindings/python"))
    import kalvesta

    driver = ctypes.CDLL(str(tree / "bench-driver/libtarvion.so"))
    library_path = tree / "lib/libkalvesta.so"
    board = kalvesta.open(board_file=SOURCE / "drivers/sim/TARVION-SIM.board.json", library=library_path)
    # Every following exchange: accepted, with nine words of which word 0 is 1.5 V in µV.
    status = Status(0, 0, 36)
    reply = (ctypes.c_uint8 * 36).from_buffer_copy(struct.pack("<9i", 1500000, 0, 0, 0, 1, 1, 0, 0, 0))
    driver.bench_driver_answer(ctypes.byref(status), reply, 36)

    raw = ctypes.CDLL(str(library_path))
    start, results = raw._VOLTMETRE_START, raw._VOLTMETRE_RESULTATS
    start.argtypes = [ctypes.c_uint32, ctypes.c_int32] + [ctypes.c_int32] * 5
    results.argtypes = [ctypes.c_uint32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int32)]
    start.restype = results.restype = ctypes.c_int32
    words = (ctypes.c_int32 * 9)()

    def raw_read():
        start(0, 1, 0, 0, 0, 0, 0)
        results(0, 1, words)
        return words[0]

    mirror = board.raw

    def mirror_read():
        mirror.VOLTMETRE_START(0, 1, 0, 0, 0, 0, 0)
        return mirror.VOLTMETRE_RESULTATS(0, 1).results[0]

    def board_read():
        return board.voltage(1)

    # The three give the same answer before any is timed.
    reading = board_read()
    assert raw_read() == 1500000 and mirror_read().raw == 1500000, "the reads differ"
    assert (reading.raw, reading.unit, reading.value) == (1500000, "V", 1.5), reading

    figures = {}
    for name, call in (("raw ctypes", raw_read), ("mirror (kalvesta.raw)", mirror_read), ("Board.voltage", board_read)):
        figures[name] = median_ns(call, repetitions)
    board.close()
    print(f"Python {sys.version.split()[0]}, {LOOPS} reads x {repetitions} repetitions, "
          f"channel 1 voltage (_VOLTMETRE_START + _VOLTMETRE_RESULTATS) over bench/driver")
    print(f"{'read':<24}{'median ns':>12}{'min':>10}{'max':>10}")
    for name, (median, low, high) in figures.items():
        print(f"{name:<24}{median:>12.0f}{low:>10.0f}{high:>10.0f}")
    beyond = figures["Board.voltage"][0] - figures["raw ctypes"][0]
    print(f"Board.voltage beyond raw ctypes: {beyond / 1000:.2f} µs per read (goal: at most 1.50 µs)")
    return 0 if beyond <= 1500 else 1


if __name__ == "__main__":
    os.environ.pop("KALVESTA_BOARD_DESCRIPTION", None)
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 7))
