"""Python binding of the Kalvesta library (pure Python over ctypes, cdecl on every platform).

    import kalvesta
    k = kalvesta.Kalvesta()                 # or Kalvesta("/path/to/libkalvesta.so")
    code, drivers = k.WAITBOARDINIT(0, 0)
    k.APPLI_START(0, "USB")
    k.VOLTMETRE_START(0, 1, 1, 0, 0, 0, 0)
    code, words = k.VOLTMETRE_RESULTATS(0, 1)

Every export is a method named without its leading underscore; it takes the board and the
values the host chooses, allocates what the export fills and returns an Outcome. What the
board's words mean comes from its board description (kalvesta.board).
"""
from . import board
from ._calls import Arg, Card, Outcome, Row
from ._version import __version__
from ._exports import ROWS
from ._loader import ENVIRONMENT_VARIABLE, LibraryNotFound
from .codes import Result, describe
from .library import REPLY_BUFFER_BYTES, IncompleteLibrary, Kalvesta
from .records import (KalvestaBlockRecord, KalvestaDataRecord, KalvestaRollRecord,
                      KalvestaRollRecordV1V2, numpy_view)

__all__ = [
    "Arg", "Card", "board", "ENVIRONMENT_VARIABLE", "IncompleteLibrary", "Kalvesta", "KalvestaBlockRecord",
    "KalvestaDataRecord", "KalvestaRollRecord", "KalvestaRollRecordV1V2", "LibraryNotFound",
    "Outcome", "REPLY_BUFFER_BYTES", "ROWS", "Result", "Row", "__version__", "describe", "numpy_view",
]
