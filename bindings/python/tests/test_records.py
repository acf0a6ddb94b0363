"""The records' layout is kalvesta.h's, and their sample views read the right bytes."""
import ctypes
import pathlib
import struct

import pytest

import kalvesta
from kalvesta import Card, KalvestaBlockRecord, KalvestaDataRecord, KalvestaRollRecord, KalvestaRollRecordV1V2


@pytest.mark.parametrize("record, size, fields", [
    (KalvestaBlockRecord, 2040, {"header": 0, "samples": 40}),
    (KalvestaDataRecord, 4040, {"header": 0, "samples": 40}),
    (KalvestaRollRecord, 2040, {"header": 0, "samples": 40}),
    (KalvestaRollRecordV1V2, 2040, {"header": 0, "channel1": 40, "channel2": 1040}),
])
def test_layout(record, size, fields):
    assert ctypes.sizeof(record) == size
    assert {name: getattr(record, name).offset for name in fields} == fields


def filled_block():
    """A block record whose sample i (16-bit) is i, little-endian."""
    record = KalvestaBlockRecord()
    ctypes.memmove(ctypes.addressof(record) + 40, struct.pack("<1000h", *range(1000)), 2000)
    return record


@pytest.mark.parametrize("channels, first_values", [(1, [[0, 1, 999]]), (2, [[0, 1, 499], [500, 501, 999]])])
def test_block_channels_split_the_sample_block(channels, first_values):
    views = filled_block().channels(channels)
    assert [[v[0], v[1], v[-1]] for v in views] == first_values


def test_sample_views_share_the_record_memory():
    record = filled_block()
    view = record.channels(2)[1]
    view[0] = -5
    assert struct.unpack_from("<h", bytes(record), 40 + 1000)[0] == -5


def roll(record_type, words):
    record = record_type()
    for index, value in words.items():
        record.header[index] = value
    return record


def layout_cases():
    """The layout table the C++ hosts' test checks against the library itself."""
    table = pathlib.Path(__file__).resolve().parents[3] / "hosts" / "record_layout_cases.tsv"
    cases = []
    for line in table.read_text().splitlines():
        if line and not line.startswith("#"):
            fields = line.split("\t")
            cases.append(pytest.param(*fields, id="-".join(fields[:4])))
    return cases


@pytest.mark.parametrize("record, card, count1, count2, at1, n1, at2, n2", layout_cases())
def test_rolling_samples_stand_where_the_library_puts_them(record, card, count1, count2, at1, n1, at2, n2):
    usb = Card.from_kind(card).usb
    record_type = KalvestaRollRecord if record == "roll" else KalvestaRollRecordV1V2
    words = {3 if usb else 2: int(count1)}
    if record == "roll_v1v2":
        words[7 if usb else 5] = int(count2)
    filled = roll(record_type, words)
    ctypes.memmove(ctypes.addressof(filled) + 40, struct.pack("<1000h", *range(1000)), 2000)
    channels = filled.channels(usb=usb)
    expected = [(int(at1), int(n1))] + ([(int(at2), int(n2))] if record == "roll_v1v2" else [])
    assert len(channels) == len(expected)
    for channel, (at, count) in zip(channels, expected):
        first = (at - 40) // 2
        assert list(channel) == list(range(first, first + count))
        assert ctypes.addressof(channel) == ctypes.addressof(filled) + at or count == 0


def test_numpy_views_when_numpy_is_installed():
    numpy = pytest.importorskip("numpy")
    array = kalvesta.numpy_view(filled_block().channels(1)[0])
    assert array.dtype == numpy.int16 and array.shape == (1000,) and array[999] == 999
