"""The exceptions the high-level API raises: one class per result code of the library.

    try:
        board.voltage(3)
    except kalvesta.BadArgument as error:
        error.code, error.export, error.meaning     # 250, "_VOLTMETRE_START", "bad channel ..."

Every class derives from KalvestaError, so `except kalvesta.KalvestaError` catches any
failure code; a code of the board's own (its status, passed through) is a BoardStatus.
"""
from .codes import Result

# What each of the library's own codes means to the caller, as kalvesta.h and the host
# guide say it.
MEANINGS = {
    Result.BAD_ARGUMENT: "bad channel, selector or argument, refused before anything was sent",
    Result.NULL_OR_COUNT: "a null pointer, or an element count in the reply out of range",
    Result.EXCHANGE_FAILED: "the exchange with the board failed (send or fetch refused, the board's "
                            "general status set, no board found, a failed start), or the library "
                            "was busy with another call",
}


class KalvestaError(Exception):
    """A call answered with a failure code.

    `code`: the result code (a kalvesta.Result member for the library's own codes, else the
    board's status as an int); `export`: the export that answered it ("_SCOPE_RESULTATS");
    `meaning`: what the code means, in words.
    """

    def __init__(self, code, export, meaning=None):
        self.code = Result.of(code)
        self.export = export
        self.meaning = meaning if meaning is not None else meaning_of(code)
        super().__init__(f"{export} failed with {int(self.code)}: {self.meaning}")


class BadArgument(KalvestaError, ValueError):
    """250: a channel other than 1 or 2, a selector above 2, or another bad argument; nothing
    was sent."""


class NullOrCount(KalvestaError):
    """253: a null pointer, or an element count the library refused (a rolling reply's counts)."""


class ExchangeFailed(KalvestaError):
    """254: the exchange failed, the board's general status was set, no board was found, a
    lifecycle step failed, or the library was busy with another (nested) call."""


class BoardStatus(KalvestaError):
    """Any other code: the board's own status for the command, passed through unchanged (on the
    virtual board 2 is an unknown command, 4 a bad payload); also a code the library uses for
    success on other exports (0 where the export succeeds with 1)."""


class BoardClosed(RuntimeError):
    """A Board (or something it handed out) used after close()."""


_CLASSES = {Result.BAD_ARGUMENT: BadArgument, Result.NULL_OR_COUNT: NullOrCount,
            Result.EXCHANGE_FAILED: ExchangeFailed}


def meaning_of(code):
    """What a result code means, in words."""
    result = Result.of(code)
    if result in MEANINGS:
        return MEANINGS[result]
    return f"the board's status {int(code)}, passed through (its meaning is the board's)"


def error_for(code, export):
    """The exception for a failure code of `export`."""
    return _CLASSES.get(Result.of(code), BoardStatus)(code, export)
