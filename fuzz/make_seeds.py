#!/usr/bin/env python3
"""Writes starting inputs for the exports target into a directory: for every export a good
exchange with a reply of the size it expects, on each card kind, and a few sequences whose
calls share the stage, the staging words or the serial reply. The byte layout is the one
call_input.h describes; the export order and argument kinds come from kalvesta-cli's table.
The fuzzer grows these, and `-merge=1` keeps what adds coverage to fuzz/corpus/exports."""
import pathlib
import re
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SIZES = [0, 35, 36, 39, 40, 4036, 4037, 2036, 2040, 4040, 4041, 1036, 1040,
         0xFFFFFFFF, 0x80000000, 0xFFFFFFFE, 16384, 16385]
SIZE16, SIZE32 = len(SIZES), len(SIZES) + 1
POINTERS = ("ROLL", "ROLL_V1V2", "TEXT_OUT", "BYTES_OUT", "SERIAL_REPLY", "SERIAL_SIZE", "DRIVERS")


def exports():
    text = (ROOT / "cli" / "exports_table.cpp").read_text()
    rows = re.findall(r"KALVESTA_ROW\((_[A-Z0-9_]+)((?:, [^)]*\)?)*)\)", text)
    table = []
    for name, args in rows:
        kinds = re.findall(r"words\(\d+\)|block_v1v2\([^)]*\)|block\([^)]*\)|data\(\d+\)|[A-Z_0-9]+", args)
        table.append((name, kinds))
    assert len(table) == 103, len(table)
    return table


def args_bytes(kinds):
    out = b""
    for kind in kinds:
        if kind in ("B", "BYTE_COUNT"):
            continue
        if kind in ("CH", "SEL"):
            out += b"\x00"          # channel 1, selector 0
        elif kind in ("W", "U"):
            out += struct.pack("<I", 5)
        elif kind.startswith("TEXT_IN"):
            out += b"\x03USB"
        elif kind == "BYTES_IN":
            out += b"\x04\x01\x02\x03\x04"
        else:
            out += b"\x01"          # a valid pointer
    return out


def answer(size, comm=0, reply=b"", send=0, get=0, general=0):
    if size in SIZES:
        size_bytes = bytes([SIZES.index(size)])
    elif size >= SIZE32 + 1 and size < 256:
        size_bytes = bytes([size])
    else:
        size_bytes = bytes([SIZE16]) + struct.pack("<H", size)
    comm_bytes = bytes([comm]) if comm not in (0, 44, 0xFF) else {0: b"\x00", 44: b"\x01"}[comm]
    return (bytes([send]) + struct.pack("<H", general) + comm_bytes + size_bytes + bytes([get]) +
            struct.pack("<H", len(reply)) + reply)


def header(counts, words=10):
    values = [0] * words
    for index, value in counts.items():
        values[index] = value
    return struct.pack("<%di" % words, *values)


def reply_for(name, kinds, card):
    """The Received_Data_Size, Status_Comm and reply bytes of a good answer to this export."""
    usb = card != 0
    jov = card == 2
    if "ROLL" in kinds or "ROLL_V1V2" in kinds:
        words = 10 if jov else 9
        c1, c2 = (3, 7) if usb else (2, 5)
        counts = {c1: 20} if "ROLL" in kinds else {c1: 20, c2: 30}
        body = header(counts, words) + bytes(range(200))
        return len(body), 0, body
    for kind in kinds:
        if kind.startswith("words("):
            n = int(kind[6:-1])
            return 4 * n, 0, bytes(range(1, 4 * n + 1))
        if kind.startswith("block"):
            return 2036, 0, header({0: 1, 1: 2, 2: 3}, 9) + bytes(64)
        if kind.startswith("data("):
            return 4036, 0, header({0: 1}, 9) + bytes(64)
    if "TEXT_OUT" in kinds:
        return 12, 1, b"V3.1\x00boot\x00ok\x00"
    if "BYTES_OUT" in kinds:
        return 16, 1, bytes(range(16))
    if "SERIAL_REPLY" in kinds:
        return 8, 1, b"serial!\x00"
    if name.startswith("_WRITE_EEPROM"):
        return 0, 3, b""
    if name == "_WAITBOARDINIT":
        return 1, 0, b""            # one driver found
    return 0, 0, b""


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    table = exports()
    index = {name: i for i, (name, _) in enumerate(table)}

    def call(name, **over):
        kinds = dict(table)[name]
        size, comm, reply = reply_for(name, kinds, over.pop("card", 0))
        size = over.pop("size", size)
        comm = over.pop("comm", comm)
        reply = over.pop("reply", reply)
        return bytes([index[name]]) + args_bytes(kinds) + answer(size, comm, reply, **over)

    for card in range(3):
        for name, _ in table:
            prelude = bytes([card & 1 | 2 * (card == 1), card])
            (out / f"{name[1:].lower()}-{card}").write_bytes(prelude + call(name, card=card))

    sequences = {
        # A short block reply after a long one: the stage still holds the first one's samples.
        "stage-carries": [("_SCOPE_RESULTATS", {}), ("_READ_MESURE_ALL", {"size": 40})],
        # The serial reply held across a call, then released by the next receive and the close.
        "serial-held": [("_RECEIVE_UART_COM", {}), ("_VOLTMETRE_START", {}), ("_RECEIVE_UART_COM", {}),
                        ("_CLOSE_UART_COM", {})],
        # A rolling read whose count is out of range, then one within it.
        "rolling-count": [("_ROLLING_RESULTATS", {"reply": header({2: 1001}, 9)}), ("_ROLLING_RESULTATS", {})],
        "staging-words": [("_SCOPE_INIT_ACQUIS_V1V2", {}), ("_READ_TRANSPONDEUR", {})],
        # A driver that breaks its contract (the high bits of l_GetResult's byte): the size
        # rewritten during the fetch, bytes past the reply, a call back from the send or fetch.
        "misbehaving-size": [("_READ_EEPROM", {"get": 0x10}), ("_INFO_BOOT", {"get": 0x20}),
                             ("_ROLLING_RESULTATS_V1V2", {"get": 0x30})],
        "misbehaving-overrun": [("_SCOPE_RESULTATS", {"get": 0x40}), ("_RECEIVE_UART_COM", {"get": 0x50}),
                                ("_RECEIVE_UART_COM", {})],
        "misbehaving-nested": [("_RECEIVE_UART_COM", {"get": 0x70}), ("_VOLTMETRE_START", {"get": 0x60}),
                               ("_CLOSE_UART_COM", {})],
    }
    for label, calls in sequences.items():
        (out / label).write_bytes(b"\x01\x00" + b"".join(call(name, **over) for name, over in calls))


if __name__ == "__main__":
    main()
