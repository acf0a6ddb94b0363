"""The records' layout is kalvesta.h's, and their sample views read the right bytes."""
import ctypes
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


@pytest.mark.parametrize("card, words, count", [
    (Card(), {2: 100, 3: 7}, 100),
    (Card(usb=True), {2: 7, 3: 100}, 100),
    (Card(), {2: 5000}, 1000),   # held to what the record holds
    (Card(), {2: -3}, 0),
])
def test_one_channel_rolling_count_stands_where_the_card_puts_it(card, words, count):
    assert len(roll(KalvestaRollRecord, words).channels(usb=card.usb)[0]) == count


@pytest.mark.parametrize("usb, words, counts", [
    (False, {2: 100, 5: 80}, [100, 80]),
    (True, {3: 100, 7: 80}, [100, 80]),
    (False, {2: 600, 5: 80}, [600, 0]),   # channel 1 runs into the second half: no channel 2
    (False, {2: 10, 5: 900}, [10, 500]),
])
def test_two_channel_rolling_counts(usb, words, counts):
    assert [len(c) for c in roll(KalvestaRollRecordV1V2, words).channels(usb=usb)] == counts


def test_numpy_views_when_numpy_is_installed():
    numpy = pytest.importorskip("numpy")
    array = kalvesta.numpy_view(filled_block().channels(1)[0])
    assert array.dtype == numpy.int16 and array.shape == (1000,) and array[999] == 999
