"""One call of one export, driven by the argument kinds of its row in the export table.

The host passes the board and the values it chooses; the binding checks each against its C
type (ctypes would wrap an out-of-range integer silently), allocates every array, record
and buffer the export fills by its size, calls, and hands back what was filled.
"""
import ctypes
import numbers
import operator
import os
import threading
from typing import NamedTuple, Tuple

from . import board, records
from .codes import Result

# The library keeps one unprotected context for the whole process, and ctypes lets other
# Python threads run during a call: one lock for every call keeps two calls from overlapping.
_CALL_LOCK = threading.Lock()


class Arg(NamedTuple):
    kind: str
    size: int = 0      # words of a result array, or header words of a record
    size_usb: int = 0  # header words of a record on a USB card, when they differ

    def header_words(self, card):
        return self.size_usb if card.usb and self.size_usb else self.size


class Row(NamedTuple):
    name: str
    ordinal: int
    args: Tuple[Arg, ...]
    success: Tuple[int, ...]
    fills: str


class Card(NamedTuple):
    """The card kind of the last successful _APPLI_START: where the records keep their counts."""

    usb: bool = False
    usb_jov: bool = False

    @classmethod
    def from_kind(cls, kind):
        """The kind _APPLI_START takes this text for: exactly USB or USB_JOV, else ISA."""
        kind = kind.decode(TEXT_ENCODING) if isinstance(kind, (bytes, bytearray)) else kind
        return cls(usb=kind in ("USB", "USB_JOV"), usb_jov=kind == "USB_JOV")


# The library keeps the card kind in its one context per process, so the binding keeps it
# once too: every Kalvesta object reads the records of the last successful start.
_started_card = Card()


def started_card():
    return _started_card


def _card_started(kind):
    global _started_card
    _started_card = Card.from_kind(kind)


# Where the virtual board learns the card kind a host starts it as (drivers/sim/README.md).
STARTED_AS_VARIABLE = "KALVESTA_SIM_STARTED_AS"

# The library's texts are bytes, one character each: Latin-1 maps them both ways one to one
# (the .NET binding uses the same). A str with a character beyond it raises UnicodeEncodeError.
TEXT_ENCODING = "latin-1"

_INT32 = (-(2**31), 2**31 - 1)
_UINT32 = (0, 2**32 - 1)

# The ctypes type of each kind, as kalvesta.h declares the parameter.
ARGTYPES = {
    "board": ctypes.c_uint32,
    "channel": ctypes.c_int32,
    "selector": ctypes.c_uint32,
    "word": ctypes.c_int32,
    "uword": ctypes.c_uint32,
    "text_in": ctypes.c_char_p,
    "text_in_or_null": ctypes.c_char_p,
    "bytes_in": ctypes.POINTER(ctypes.c_uint8),
    "byte_count": ctypes.c_uint32,
    "result_words": ctypes.POINTER(ctypes.c_int32),
    "block_record": ctypes.POINTER(records.KalvestaBlockRecord),
    "block_record_v1v2": ctypes.POINTER(records.KalvestaBlockRecord),
    "data_record": ctypes.POINTER(records.KalvestaDataRecord),
    "roll_record": ctypes.POINTER(records.KalvestaRollRecord),
    "roll_record_v1v2": ctypes.POINTER(records.KalvestaRollRecordV1V2),
    "text_out": ctypes.POINTER(ctypes.c_char),
    "bytes_out": ctypes.POINTER(ctypes.c_uint8),
    "serial_reply": ctypes.POINTER(ctypes.POINTER(ctypes.c_uint8)),
    "serial_size": ctypes.POINTER(ctypes.c_uint32),
    "driver_count": ctypes.POINTER(ctypes.c_uint32),
}

# The kinds whose values the host gives, after the board.
HOST_KINDS = ("board", "channel", "selector", "word", "uword", "text_in", "text_in_or_null", "bytes_in")

_RANGES = {"board": _UINT32, "selector": _UINT32, "uword": _UINT32, "channel": _INT32, "word": _INT32}

_RECORD_KINDS = {
    "block_record": records.KalvestaBlockRecord,
    "block_record_v1v2": records.KalvestaBlockRecord,
    "data_record": records.KalvestaDataRecord,
    "roll_record": records.KalvestaRollRecord,
    "roll_record_v1v2": records.KalvestaRollRecordV1V2,
}


def bind(function, row):
    """Gives a ctypes function its argument and result types from the row."""
    function.argtypes = [ARGTYPES[arg.kind] for arg in row.args]
    function.restype = ctypes.c_int32
    return function


class Outcome:
    """What one call returned: its result code and what the export filled (`value`).

    `value` is the ctypes array of result words, the record, the text (str), the byte
    buffer (a ctypes array as long as the largest reply), the serial reply (bytes, or None
    when none was received) or the driver count, by the export; None when it fills nothing.
    Unpacks as (code, value). `description` is the board description in force at the call
    (None: raw values); `meaning` and `results` read the words through it.
    """

    description = None

    def __init__(self, row, code, value, arg, card):
        self.name = row.name
        self.code = Result.of(code)
        self.value = value
        self.success = row.success
        self._arg = arg
        self._card = card

    def __iter__(self):
        return iter((self.code, self.value))

    def __repr__(self):
        return f"Outcome({self.name}, code={self.code!r})"

    @property
    def ok(self):
        """Whether the result code is one that means the call did what was asked."""
        return int(self.code) in self.success

    @property
    def header(self):
        """A record's header words, as many as the export fills on this card kind."""
        if self._arg is None or self._arg.kind not in _RECORD_KINDS:
            return None
        if self._arg.kind.startswith("roll_record"):
            return self.value.header_words(10 if self._card.usb_jov else 9)
        return self.value.header_words(self._arg.header_words(self._card))

    @property
    def meaning(self):
        """What the board description says of a record's header words (a board.RecordMeaning;
        empty without a description); None for other exports."""
        kind = self._arg.kind if self._arg is not None else None
        if kind not in _RECORD_KINDS:
            return None
        family = "rolling" if kind.startswith("roll") else "data" if kind == "data_record" else "block"
        return board.record_meaning(self.description, family, self._card, self.header)

    @property
    def results(self):
        """The result words with their meaning (board.ResultValue each; "raw" where the
        description says nothing, or there is none); None for other exports."""
        if self._arg is None or self._arg.kind != "result_words":
            return None
        return board.result_meaning(self.description, self.name, list(self.value))

    @property
    def samples(self):
        """A record's samples as ctypes arrays, one per channel (None for other exports).

        Block records give the samples their header announces where the board description
        says which word announces them (never more than the record holds), else the whole
        sample block; rolling records the samples this read delivered, by the counts where
        the card kind puts them.
        """
        kind = self._arg.kind if self._arg is not None else None
        if kind in ("block_record", "data_record"):
            channels = self.value.channels(1)
        elif kind == "block_record_v1v2":
            channels = self.value.channels(2)
        elif kind in ("roll_record", "roll_record_v1v2"):
            return self.value.channels(usb=self._card.usb)
        else:
            return None
        meaning = self.meaning
        return [channel if board.shown_samples(meaning, len(channel)) == len(channel)
                else (channel._type_ * board.shown_samples(meaning, len(channel))).from_buffer(channel)
                for channel in channels]

    def arrays(self):
        """The samples as numpy arrays over the record's memory; needs numpy."""
        samples = self.samples
        if samples is None:
            raise ValueError(f"{self.name} fills no record")
        return [records.numpy_view(channel) for channel in samples]


def _integer(value):
    """The int an integer argument stands for (int, numpy's integer scalars), else None.

    bool and numpy's bool_ are refused: True is no channel or word anyone means to send.
    """
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        return None
    return operator.index(value)


def _number(kind, value, name):
    number = _integer(value)
    if number is None:
        raise TypeError(f"{name}: {kind} must be an int, not {type(value).__name__}")
    low, high = _RANGES[kind]
    if not low <= number <= high:
        raise OverflowError(f"{name}: {kind} {number} is outside {low}..{high}")
    return number


def _buffer_items(view, name):
    """The items of a buffer of one-byte items, as ints (a char buffer's too)."""
    with view:
        if view.itemsize != 1:
            raise TypeError(f"{name}: an array of {view.itemsize}-byte items (format {view.format!r}) is not "
                            "bytes; convert it to bytes or a list of ints 0..255")
        if view.ndim != 1:
            raise TypeError(f"{name}: a {view.ndim}-dimensional buffer is not a byte sequence")
        try:
            return view.tolist()
        except NotImplementedError:
            # Formats that tolist() does not know (ctypes' '<c', numpy's '1s'): their bytes.
            try:
                return view.cast("B").tolist()
            except (TypeError, ValueError) as error:
                raise TypeError(f"{name}: a buffer of format {view.format!r} cannot be sent: {error}") from None


def _bytes(value, name):
    """The bytes of a byte argument, checked element by element.

    bytes and bytearray are taken as they are; any other buffer of one-byte items gives its
    bytes, and any other iterable must yield ints 0..255. bytes(value) would take the raw
    memory of an array of wider items (a numpy int64 array gives eight bytes a value), so such
    arrays are refused instead. An object the binding cannot send raises TypeError.
    """
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    # bytes(5) would be five zero bytes: a number is refused, not taken as a length.
    if isinstance(value, (int, str)) or _integer(value) is not None or value is None:
        raise TypeError(f"{name}: bytes expected, not {type(value).__name__}")
    try:
        view = memoryview(value)
    except (TypeError, ValueError):
        view = None
    if view is not None:
        items = _buffer_items(view, name)
    else:
        try:
            items = list(value)
        except TypeError:
            raise TypeError(f"{name}: bytes or an iterable of ints 0..255 expected, not "
                            f"{type(value).__name__}") from None
    data = bytearray()
    for index, item in enumerate(items):
        number = _integer(item)
        if number is None:
            raise TypeError(f"{name}: byte {index} is {type(item).__name__}, not an int 0..255")
        if not 0 <= number <= 255:
            raise ValueError(f"{name}: byte {index} is {number}, outside 0..255")
        data.append(number)
    return bytes(data)


def _text(kind, value, name):
    if value is None:
        if kind == "text_in_or_null":
            return None
        raise TypeError(f"{name}: the text must not be None")
    if isinstance(value, ctypes.Array) and value._type_ is ctypes.c_char:
        # A C string buffer (ctypes.create_string_buffer) holds its text up to its first NUL,
        # as the library would read it.
        value = value.value
    data = value.encode(TEXT_ENCODING) if isinstance(value, str) else _bytes(value, name)
    if b"\0" in data:
        raise ValueError(f"{name}: the text must not hold a NUL byte (the library would stop there)")
    return data


def call(function, row, values, reply_buffer_bytes):
    """Calls one export with the host's values in table order; returns an Outcome."""
    host_args = [arg for arg in row.args if arg.kind in HOST_KINDS]
    if len(values) != len(host_args):
        raise TypeError(f"{row.name} takes {len(host_args)} arguments, not {len(values)}")
    given = iter(values)
    c_args = []
    sent_text = None
    byte_list = None
    filled = None    # (arg, the object the export fills)
    serial = {}
    for arg in row.args:
        kind = arg.kind
        if kind in _RANGES:
            c_args.append(_number(kind, next(given), row.name))
        elif kind in ("text_in", "text_in_or_null"):
            sent_text = _text(kind, next(given), row.name)
            c_args.append(sent_text)
        elif kind == "bytes_in":
            data = _bytes(next(given), row.name)
            byte_list = (ctypes.c_uint8 * len(data)).from_buffer_copy(data)
            c_args.append(byte_list)
        elif kind == "byte_count":
            c_args.append(len(byte_list))
        elif kind == "result_words":
            filled = (arg, (ctypes.c_int32 * arg.size)())
            c_args.append(filled[1])
        elif kind in _RECORD_KINDS:
            filled = (arg, _RECORD_KINDS[kind]())
            c_args.append(ctypes.byref(filled[1]))
        elif kind == "text_out":
            # The library writes the board's whole reply and is not told the buffer's size.
            filled = (arg, ctypes.create_string_buffer(reply_buffer_bytes))
            c_args.append(filled[1])
        elif kind == "bytes_out":
            filled = (arg, (ctypes.c_uint8 * reply_buffer_bytes)())
            c_args.append(filled[1])
        elif kind == "serial_reply":
            serial["reply"] = ctypes.POINTER(ctypes.c_uint8)()
            c_args.append(ctypes.byref(serial["reply"]))
        elif kind == "serial_size":
            serial["size"] = ctypes.c_uint32()
            c_args.append(ctypes.byref(serial["size"]))
        elif kind == "driver_count":
            filled = (arg, ctypes.c_uint32())
            c_args.append(ctypes.byref(filled[1]))
        else:  # pragma: no cover - the generator accepts no other kind
            raise ValueError(f"{row.name}: unknown argument kind {kind!r}")

    with _CALL_LOCK:
        if row.name == "_APPLI_START":
            # The virtual board reads the kind it is started as here (the library does not
            # tell it), and says when it answers as another.
            os.environ[STARTED_AS_VARIABLE] = sent_text.decode(TEXT_ENCODING)
        code = function(*c_args)
        if row.name == "_APPLI_START" and code == 0:
            # The card kind the library took is that of the bytes it was sent, whatever
            # object the host gave them in.
            _card_started(sent_text)
        card = _started_card
        # The serial reply belongs to the library until the next receive or close: copy it
        # while no other call can run.
        if serial:
            reply, size = serial["reply"], serial["size"].value
            filled = (None, ctypes.string_at(reply, size) if reply else None)

    arg, value = filled if filled is not None else (None, None)
    if arg is not None and arg.kind == "text_out":
        value = value.value.decode(TEXT_ENCODING)
    elif arg is not None and arg.kind == "driver_count":
        value = value.value
    return Outcome(row, code, value, arg, card)
