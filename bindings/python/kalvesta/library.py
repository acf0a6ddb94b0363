"""The loaded library: one typed method per export (see _exports.py)."""
import os
import warnings

from . import _calls, _loader, board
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

    `board_description` names the board description that says what the board's words mean
    (a path, or "none" for raw values); without it, $KALVESTA_BOARD_DESCRIPTION, else the
    description of the board that names itself in _INFO_APPLI's text, which the binding asks
    for once after each successful APPLI_START. `description` is the one in force (None: raw).
    """

    def __init__(self, path=None, board_description=None):
        self._named_description = board_description
        self.description = board.choose_description(board_description) \
            if board_description or os.environ.get(board.ENVIRONMENT_VARIABLE) else None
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
        outcome = _calls.call(self._functions[row.name], row, values, REPLY_BUFFER_BYTES)
        if row.name == "_APPLI_START" and outcome.ok and not self._description_named():
            info = _calls.call(self._functions["_INFO_APPLI"], ROWS["_INFO_APPLI"], values[:1], REPLY_BUFFER_BYTES)
            try:
                self.description = board.choose_description(information_text=info.value) if info.ok else None
            except board.DescriptionError as error:  # the start succeeded: raw values, said once
                warnings.warn(f"{error}; raw values", RuntimeWarning, stacklevel=2)
                self.description = None
        outcome.description = self.description
        return outcome

    def _description_named(self):
        return bool(self._named_description or os.environ.get(board.ENVIRONMENT_VARIABLE))
