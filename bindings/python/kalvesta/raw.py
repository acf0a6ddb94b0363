"""The low-level mirror of the C interface: one method per export, as kalvesta.h declares it.

    from kalvesta import raw
    lib = raw.Kalvesta()
    code, drivers = lib.WAITBOARDINIT(0, 0)

Nothing here raises on a failure code: every call returns an Outcome with the code. The
high-level Board (kalvesta.open) is built on it and reaches it as `board.raw`.
"""
from ._calls import Arg, Card, Outcome, Row
from ._exports import ROWS
from .codes import Result, describe
from .library import REPLY_BUFFER_BYTES, IncompleteLibrary, Kalvesta
from .records import (KalvestaBlockRecord, KalvestaDataRecord, KalvestaRollRecord,
                      KalvestaRollRecordV1V2, numpy_view)

__all__ = [
    "Arg", "Card", "IncompleteLibrary", "Kalvesta", "KalvestaBlockRecord", "KalvestaDataRecord",
    "KalvestaRollRecord", "KalvestaRollRecordV1V2", "Outcome", "REPLY_BUFFER_BYTES", "ROWS", "Result",
    "Row", "describe", "numpy_view",
]
