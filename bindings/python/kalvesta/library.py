"""The loaded library: one typed method per export (see _exports.py)."""
from . import _calls, _loader
from ._exports import ROWS, Exports
from ._header import HEADER_CONSTANTS

# The library writes a text or byte reply whole, without knowing the buffer's size: the
# binding allocates what kalvesta.h says holds the largest reply.
REPLY_BUFFER_BYTES = HEADER_CONSTANTS["KALVESTA_REPLY_BUFFER_BYTES"]


class IncompleteLibrary(OSError):
    """The loaded file lacks exports of the table: another or an older library."""


class Kalvesta(Exports):
    """The Kalvesta library, loaded from `path`, $KALVESTA_LIBRARY, or the loader's search.

    Methods carry the export names without their leading underscore
    (`_VOLTMETRE_RESULTATS` is `VOLTMETRE_RESULTATS`) and return an Outcome. The library
    holds one context for the whole process: a second Kalvesta object shares it.
    """

    def __init__(self, path=None):
        self._library, self.loaded_from = _loader.load(path)
        self._functions = {}
        missing = []
        for name, row in ROWS.items():
            try:
                self._functions[name] = _calls.bind(getattr(self._library, name), row)
            except AttributeError:
                missing.append(name)
        if missing:
            raise IncompleteLibrary(f"{self.loaded_from}: the library lacks {len(missing)} export(s): "
                                    + ", ".join(missing))

    @property
    def card(self):
        """The card kind of the process's last successful APPLI_START, whichever object made it."""
        return _calls.started_card()

    def _call(self, row, *values):
        return _calls.call(self._functions[row.name], row, values, REPLY_BUFFER_BYTES)
