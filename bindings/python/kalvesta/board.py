"""What a board's words mean, read from its board description file (docs/board-description.md).

The meaning of a record's header words (its announced samples, sample period, first sample's
time, each channel's unit and scale) and of a meter's result words belongs to the board, not
to the library. Without a description, values are raw and labelled "raw".

    from kalvesta import board
    d = board.BoardDescription.read("drivers/sim/TARVION-SIM.board.json")
    m = board.record_meaning(d, "block", "USB", header_words)
    m.period_s, m.first_sample_s, board.unit_label(m.units[0])
    board.result_meaning(d, "_VOLTMETRE_RESULTATS", words)[0].value   # in volts

The C++ hosts (hosts/board_description.h) and the .NET binding read the same files to the
same answers: hosts/board_description_cases.json holds every reader to them.
"""
import json
import os
import re
import sys
from typing import NamedTuple, Optional, Tuple

FORMAT = "kalvesta-board-description"
VERSION = 1
ENVIRONMENT_VARIABLE = "KALVESTA_BOARD_DESCRIPTION"
FAMILIES = ("block", "data", "rolling")
CARDS = ("ISA", "USB", "USB_JOV")
_PER_SECOND = {"s": 1.0, "ms": 1e3, "us": 1e6}  # divided by, as every reader does
_MAX_WORD = 1000  # far beyond any record or result array
_PLAIN_NAME = re.compile(r"[A-Za-z0-9_.-]{1,64}")


class DescriptionError(ValueError):
    """A file that is no board description; the message starts with its name."""


class Unit(NamedTuple):
    quantity: str  # "voltage"
    symbol: str    # "mV"
    scale: float   # a value shown is the raw word or sample times this


class RecordMeaning(NamedTuple):
    samples: Optional[int] = None         # per channel, as announced (before any cap)
    period_s: Optional[float] = None
    first_sample_s: Optional[float] = None
    read: Optional[int] = None
    units: Tuple[Optional[Unit], Optional[Unit]] = (None, None)


class ResultValue(NamedTuple):
    word: int
    name: str             # "raw" where the description says nothing of the word
    raw: int
    unit: Optional[Unit]
    value: float          # raw times the unit's scale (raw without a unit)


class _TimeWord(NamedTuple):
    word: int
    in_periods: bool
    counts_per_second: float


def _word(field, where):
    if not isinstance(field, dict) or "word" not in field:
        raise DescriptionError(f'{where}: "word" is missing')
    word = field["word"]
    if isinstance(word, bool) or not isinstance(word, int) or not 0 <= word < _MAX_WORD:
        raise DescriptionError(f'{where}: "word" must be a word index (0 to 999)')
    return word


def _member(obj, key, where):
    if not isinstance(obj, dict) or key not in obj:
        raise DescriptionError(f'{where}: "{key}" is missing')
    return obj[key]


def _unit(units, name, where):
    if not isinstance(name, str) or name not in units:
        raise DescriptionError(f'{where}: the unit {json.dumps(name)} is not among "units"')
    entry, at = units[name], f"units.{name}"
    quantity, symbol, scale = (_member(entry, k, at) for k in ("quantity", "symbol", "scale"))
    if not isinstance(quantity, str) or not isinstance(symbol, str) or isinstance(scale, bool) \
            or not isinstance(scale, (int, float)):
        raise DescriptionError(f'{at}: "quantity" and "symbol" are texts, "scale" a number')
    return Unit(quantity, symbol, float(scale))


def _time(field, where):
    word = _word(field, where)
    unit = _member(field, "unit", where)
    if unit == "periods":
        return _TimeWord(word, True, 1.0)
    if isinstance(unit, str) and unit in _PER_SECOND:
        return _TimeWord(word, False, _PER_SECOND[unit])
    raise DescriptionError(f'{where}: "unit" is one of s, ms, us, periods')


def _header_words(family, units, where):
    if not isinstance(family, dict):
        raise DescriptionError(f"{where} must be an object")
    words = {}
    for key in ("samples", "read"):
        if key in family:
            words[key] = _word(family[key], f"{where}.{key}")
    if "period" in family:
        words["period"] = _time(family["period"], f"{where}.period")
        if words["period"].in_periods:
            raise DescriptionError(f"{where}.period: a period is not counted in periods")
    if "first_sample" in family:
        words["first_sample"] = _time(family["first_sample"], f"{where}.first_sample")
    if "channel_units" in family:
        at, field = f"{where}.channel_units", family["channel_units"]
        word = _word(field, at)
        codes = _member(field, "codes", at)
        if not isinstance(codes, dict):
            raise DescriptionError(f"{at}.codes must be an object")
        table = {}
        for code, pair in codes.items():
            if not re.fullmatch(r"[+-]?[0-9]+", code) or not isinstance(pair, list) or len(pair) != 2:
                raise DescriptionError(f'{at}.codes: "{code}" must be a whole number giving two units')
            table[int(code)] = (_unit(units, pair[0], at), _unit(units, pair[1], at))
        words["channel_units"] = (word, table)
    return words


class BoardDescription:
    """One board's description: `board` is the name it gives itself in its information texts."""

    def __init__(self, root, path):
        if _member(root, "format", "the file") != FORMAT:
            raise DescriptionError(f'{path}: "format" is not "{FORMAT}"')
        if root.get("version") != VERSION or isinstance(root.get("version"), bool):
            raise DescriptionError(f'{path}: "version" {json.dumps(root.get("version"))} is not 1, '
                                   "the one this reader knows")
        if not isinstance(root.get("board"), str):
            raise DescriptionError(f'{path}: "board" must be a text')
        self.path = path
        self.board = root["board"]
        units = root.get("units", {})
        self._families = {"block": {}, "data": {}}
        self._rolling = {card: {} for card in CARDS}
        for family in ("block", "data"):
            if family in root:
                self._families[family] = _header_words(root[family], units, family)
        for card in CARDS:
            if card in root.get("rolling", {}):
                self._rolling[card] = _header_words(root["rolling"][card], units, f"rolling.{card}")
        self._results = {}
        for name, words in root.get("results", {}).items():
            at = f"results.{name}"
            if not isinstance(words, list):
                raise DescriptionError(f"{at} must be a list of words")
            described = []
            for entry in words:
                word = _word(entry, at)
                word_name = _member(entry, "name", at)
                if not isinstance(word_name, str):
                    raise DescriptionError(f'{at}: "name" must be a text')
                unit = _unit(units, entry["unit"], at) if "unit" in entry else None
                described.append((word, word_name, unit))
            self._results[name] = described

    @classmethod
    def parse(cls, text, path="<text>"):
        """The description in `text`; DescriptionError when it is none."""
        try:
            root = json.loads(text)
        except ValueError:
            raise DescriptionError(f"{path}: not JSON") from None
        if not isinstance(root, dict):
            raise DescriptionError(f'{path}: "format" is missing')
        try:
            return cls(root, path)
        except DescriptionError as error:
            message = str(error)
            raise DescriptionError(message if message.startswith(f"{path}: ") else f"{path}: {message}") from None
        except (AttributeError, KeyError, TypeError) as error:  # a value of another type than the format's
            raise DescriptionError(f"{path}: {error}") from None

    @classmethod
    def read(cls, path):
        try:
            with open(path, "rb") as f:
                text = f.read()
        except OSError:
            raise DescriptionError(f"{path}: cannot be read") from None
        return cls.parse(text.decode("utf-8", errors="replace"), str(path))

    def __repr__(self):
        return f"BoardDescription({self.board!r}, {self.path!r})"


def _card_name(card):
    if isinstance(card, str):
        return card if card in CARDS else "ISA"
    usb, usb_jov = getattr(card, "usb", False), getattr(card, "usb_jov", False)
    return "USB_JOV" if usb_jov else "USB" if usb else "ISA"


def record_meaning(description, family, card, header):
    """What a record's header words say: `family` is "block", "data" or "rolling"; `card` a
    card name or a kalvesta.Card; `header` the words the export filled. Nothing without a
    description."""
    if description is None:
        return RecordMeaning()
    if family not in FAMILIES:
        raise ValueError(f"family is one of {', '.join(FAMILIES)}, not {family!r}")
    words = description._rolling[_card_name(card)] if family == "rolling" else description._families[family]
    header = list(header)

    def at(word):
        return header[word] if word < len(header) else None

    samples = read = period = first = None
    units = (None, None)
    if "samples" in words and at(words["samples"]) is not None:
        samples = max(at(words["samples"]), 0)
    if "read" in words:
        read = at(words["read"])
    if "period" in words:
        value = at(words["period"].word)
        if value is not None and value > 0:
            period = value / words["period"].counts_per_second
    if "first_sample" in words:
        time = words["first_sample"]
        value = at(time.word)
        if value is not None:
            if time.in_periods:
                first = value * period if period is not None else None
            else:
                first = (value & 0xFFFFFFFF) / time.counts_per_second  # a board time: unsigned
    if "channel_units" in words:
        word, codes = words["channel_units"]
        if at(word) is not None and at(word) in codes:
            units = codes[at(word)]
    return RecordMeaning(samples, period, first, read, units)


def shown_samples(meaning, delivered):
    """The samples to show: those announced, at most those delivered; all where none are announced."""
    return delivered if meaning.samples is None else min(meaning.samples, delivered)


def result_meaning(description, export, words):
    """Every result word with its meaning where the description gives one."""
    values = [ResultValue(i, "raw", int(w), None, float(w)) for i, w in enumerate(words)]
    if description is None:
        return values
    for word, name, unit in description._results.get(export, ()):
        if word < len(values):
            raw = values[word].raw
            values[word] = ResultValue(word, name, raw, unit, raw * unit.scale if unit else float(raw))
    return values


def unit_label(unit):
    """ "voltage (mV)", or "raw" without a unit."""
    return f"{unit.quantity} ({unit.symbol})" if unit else "raw"


def board_name_of(information_text):
    """The name a board gives itself: its information text up to the first '/', when it is a
    plain name (letters, digits, '-', '_', '.', not starting with '.'); else ""."""
    name = information_text.split("/", 1)[0]
    return name if _PLAIN_NAME.fullmatch(name) and not name.startswith(".") else ""


def description_file_name(board_name):
    return f"{board_name}.board.json"


def description_directories(program_dir=None):
    """Each directory of the loader's search path (LD_LIBRARY_PATH; PATH on Windows), beside
    the board's driver library, then `program_dir`."""
    variable = "PATH" if sys.platform == "win32" else "LD_LIBRARY_PATH"
    directories = [d for d in os.environ.get(variable, "").split(os.pathsep) if d]
    return directories + ([str(program_dir)] if program_dir else [])


def choose_description(named=None, information_text="", program_dir=None):
    """`named` (a path, or "none" for raw values), else $KALVESTA_BOARD_DESCRIPTION, else the
    description of the board that `information_text` names, looked up in
    description_directories(). None: no description. A named file that is no description
    raises DescriptionError; so does a found one that is broken."""
    path = named or os.environ.get(ENVIRONMENT_VARIABLE, "")
    if path == "none":
        return None
    if path:
        return BoardDescription.read(path)
    board = board_name_of(information_text or "")
    if not board:
        return None
    for directory in description_directories(program_dir):
        candidate = os.path.join(directory, description_file_name(board))
        if os.path.isfile(candidate):
            description = BoardDescription.read(candidate)
            if description.board != board:
                raise DescriptionError(f'{candidate}: describes board "{description.board}", not "{board}"')
            return description
    return None
