"""The records the library fills, laid out byte for byte as in kalvesta.h (packed).

Samples come as ctypes arrays that view the record's memory; `numpy_view` gives the same
memory as a numpy array when numpy is installed.
"""
import ctypes

from ._header import HEADER_CONSTANTS

RECORD_HEADER_WORDS = HEADER_CONSTANTS["KALVESTA_RECORD_HEADER_WORDS"]
BLOCK_SAMPLE_BYTES = HEADER_CONSTANTS["KALVESTA_BLOCK_SAMPLE_BYTES"]
DATA_SAMPLE_BYTES = HEADER_CONSTANTS["KALVESTA_DATA_SAMPLE_BYTES"]
ROLL_SAMPLES = HEADER_CONSTANTS["KALVESTA_ROLL_SAMPLES"]

try:  # numpy is optional: without it the samples stay ctypes arrays.
    import numpy
except ImportError:  # pragma: no cover - depends on the machine
    numpy = None


def numpy_view(array):
    """A numpy array over a ctypes array's memory (no copy); needs numpy."""
    if numpy is None:
        raise RuntimeError("numpy is not installed; use the ctypes arrays instead")
    return numpy.ctypeslib.as_array(array)


def _int16_view(record, offset, count):
    """`count` signed 16-bit samples of a record from byte `offset`, sharing its memory."""
    return (ctypes.c_int16 * count).from_buffer(record, offset)


class _Record(ctypes.LittleEndianStructure):
    _pack_ = 1

    def header_words(self, count=RECORD_HEADER_WORDS):
        return list(self.header[:count])


class KalvestaBlockRecord(_Record):
    """A block read's record: header words, then a 2000-byte sample block from byte 40."""

    _fields_ = [("header", ctypes.c_int32 * RECORD_HEADER_WORDS),
                ("samples", ctypes.c_uint8 * BLOCK_SAMPLE_BYTES)]

    def channels(self, count=1):
        """The sample block as 16-bit samples: one channel of 1000, or two of 500."""
        if count not in (1, 2):
            raise ValueError("a block record holds one or two channels")
        per_channel = BLOCK_SAMPLE_BYTES // 2 // count
        base = type(self).samples.offset
        return [_int16_view(self, base + c * per_channel * 2, per_channel) for c in range(count)]


class KalvestaDataRecord(_Record):
    """The transponder read's record: header words, then a 4000-byte block of byte samples."""

    _fields_ = [("header", ctypes.c_int32 * RECORD_HEADER_WORDS),
                ("samples", ctypes.c_uint8 * DATA_SAMPLE_BYTES)]

    def channels(self, count=1):
        if count != 1:
            raise ValueError("a data record holds one channel of bytes")
        return [self.samples]


class KalvestaRollRecord(_Record):
    """One-channel rolling record: 9 header words (10 on a USB_JOV card), 1000 samples."""

    _fields_ = [("header", ctypes.c_int32 * RECORD_HEADER_WORDS),
                ("samples", ctypes.c_int16 * ROLL_SAMPLES)]

    def channels(self, usb=False):
        """The samples this read delivered, by the count where the card kind puts it.

        A count the library refuses (negative, or more than the record holds) delivered no
        samples.
        """
        count = self.header[3 if usb else 2]
        return [_int16_view(self, type(self).samples.offset, count if 0 <= count <= ROLL_SAMPLES else 0)]


class KalvestaRollRecordV1V2(_Record):
    """Two-channel rolling record: channel 1 from byte 40, channel 2 from byte 1040."""

    _fields_ = [("header", ctypes.c_int32 * RECORD_HEADER_WORDS),
                ("channel1", ctypes.c_int16 * (ROLL_SAMPLES // 2)),
                ("channel2", ctypes.c_int16 * (ROLL_SAMPLES // 2))]

    def channels(self, usb=False):
        """Both channels' samples of this read, by the counts where the card kind puts them.

        Each channel stands in its half of the sample area, except that a channel longer
        than its half takes the whole area from byte 40; the other channel is then not
        delivered. Counts the library refuses (negative, or more than the record holds
        together) delivered nothing.
        """
        half = ROLL_SAMPLES // 2
        count1 = self.header[3 if usb else 2]
        count2 = self.header[7 if usb else 5]
        n1 = n2 = 0
        channel2_at = type(self).channel2.offset
        if count1 >= 0 and count2 >= 0 and count1 + count2 <= ROLL_SAMPLES:
            n1 = count1 if count2 <= half else 0
            n2 = count2 if count1 <= half else 0
            if n2 > half:
                channel2_at = type(self).channel1.offset
        return [_int16_view(self, type(self).channel1.offset, n1), _int16_view(self, channel2_at, n2)]


# Sizes as the header fixes them; a mismatch would mean the library writes past a record.
for _type, _constant in ((KalvestaBlockRecord, "KALVESTA_BLOCK_RECORD_BYTES"),
                         (KalvestaDataRecord, "KALVESTA_DATA_RECORD_BYTES"),
                         (KalvestaRollRecord, "KALVESTA_ROLL_RECORD_BYTES"),
                         (KalvestaRollRecordV1V2, "KALVESTA_ROLL_RECORD_V1V2_BYTES")):
    if ctypes.sizeof(_type) != HEADER_CONSTANTS[_constant]:
        raise ImportError(f"{_type.__name__} is {ctypes.sizeof(_type)} bytes, not {HEADER_CONSTANTS[_constant]}")
