"""Python binding of the Kalvesta library (pure Python over ctypes, cdecl on every platform).

The high-level API: a Board that starts the board, reads it in the units of its board
description, raises on every failure code and closes it.

    import kalvesta
    with kalvesta.open(card="ISA") as board:
        print(board.voltage(1))                       # 1.5 V (raw words labelled raw without a description)
        capture = board.scope(channels=(1, 2), samples=500)
        capture.plot("scope.png")                     # matplotlib; capture.to_csv(), capture[1] (numpy)

help(kalvesta.open), help(kalvesta.Board), help(kalvesta.Capture) and help(kalvesta.KalvestaError)
say the rest.

The low-level mirror stays as kalvesta.raw (also importable from here, as before): every
export a method named without its leading underscore, returning an Outcome with the code.

    lib = kalvesta.raw.Kalvesta()
    code, drivers = lib.WAITBOARDINIT(0, 0)

kalvesta.board is the reader of board descriptions (what the board's words mean).
"""
from . import board, raw
from ._calls import Arg, Card, Outcome, Row
from ._version import __version__
from ._exports import ROWS
from ._loader import ENVIRONMENT_VARIABLE, LibraryNotFound
from .board import DescriptionError
from .capture import Capture, Channel, Chunk, Reading
from .codes import Result, describe
from .errors import (BadArgument, BoardClosed, BoardStatus, ExchangeFailed, KalvestaError,
                     NullOrCount)
from .library import REPLY_BUFFER_BYTES, IncompleteLibrary, Kalvesta
from .records import (KalvestaBlockRecord, KalvestaDataRecord, KalvestaRollRecord,
                      KalvestaRollRecordV1V2, numpy_view)
from .session import Board, Eeprom, Serial, open

__all__ = [
    "Arg", "BadArgument", "Board", "BoardClosed", "BoardStatus", "Capture", "Card", "Channel", "Chunk",
    "DescriptionError", "ENVIRONMENT_VARIABLE", "Eeprom", "ExchangeFailed", "IncompleteLibrary", "Kalvesta",
    "KalvestaBlockRecord", "KalvestaDataRecord", "KalvestaError", "KalvestaRollRecord",
    "KalvestaRollRecordV1V2", "LibraryNotFound", "NullOrCount", "Outcome", "REPLY_BUFFER_BYTES", "ROWS",
    "Reading", "Result", "Row", "Serial", "__version__", "board", "describe", "numpy_view", "raw",
]
# open is left out of __all__: `from kalvesta import *` must not hide the built-in open.
