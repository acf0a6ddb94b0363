"""Result codes of the library's exports."""
import enum


class Result(enum.IntEnum):
    """The library's own result codes. Any other value is the board's status, passed through."""

    OK = 0
    BAD_ARGUMENT = 250       # bad channel or selector; nothing was sent
    NULL_OR_COUNT = 253      # null pointer, or an element count out of range
    EXCHANGE_FAILED = 254    # failed exchange or lifecycle step, or no board

    @classmethod
    def of(cls, code):
        """The member for one of the library's codes, else the board's status as a plain int."""
        try:
            return cls(code)
        except ValueError:
            return int(code)


def describe(code):
    """A short text for a result code, naming a board status as such."""
    result = Result.of(code)
    if isinstance(result, Result):
        return f"{result.name} ({result.value})"
    return f"board status {result}"
