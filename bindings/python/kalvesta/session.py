"""The high-level API: one Board object that starts the board, reads it in the units of its
board description, and closes it.

    import kalvesta
    with kalvesta.open(card="ISA") as board:
        print(board.voltage(1))                       # 1.5 V, or 1500000 (raw)
        capture = board.scope(channels=(1, 2), period=100e-6, samples=500)
        capture.plot("scope.png")

Every call raises a KalvestaError (kalvesta.errors) when the library answers a failure code,
and BoardClosed once the board is closed. The low-level mirror of every export stays in
kalvesta.raw.
"""
import ctypes
import os
import weakref
from typing import NamedTuple, Optional, Sequence, Union

from . import _calls, board as description_reader, records
from ._exports import ROWS
from .capture import Capture, Chunk, Reading, RAW, channel_of
from .errors import BadArgument, BoardClosed, error_for
from .library import REPLY_BUFFER_BYTES, Kalvesta

_LOCK = _calls._CALL_LOCK  # one lock with the mirror: the library's context is one per process
_ENCODING = _calls.TEXT_ENCODING
_NO_WORDS = (0, 0, 0, 0, 0, 0, 0, 0)
_ROLL_OK = (0, 44)
_new_reading = tuple.__new__  # a rolling read also delivers with the board's status 44

# The Board open in this process: the library keeps one context (the drivers, the board found,
# the card kind) for the whole process, and closing one board cleans up the drivers of all.
_open_board = None


class _Meter(NamedTuple):
    start: Optional[str]   # the start export, or None for a one-shot read
    start_words: int       # parameter words the start sends
    results: str           # the results export (channel 2's where `channel_results` is set)
    by_channel: bool       # the exports take a channel argument
    input_word: bool = False         # the results export takes one parameter word (the input)
    channel_exports: tuple = ()      # per-channel (start, results) exports without a channel argument


# The meter family and the one-shot sensor reads, as rows. The Board's reading methods are
# thin over these.
METERS = {
    "voltage": _Meter("_VOLTMETRE_START", 5, "_VOLTMETRE_RESULTATS", True),
    "current": _Meter("_AMPEREMETRE_START", 5, "_AMPEREMETRE_RESULTATS", True),
    "shunt_current": _Meter("_AMPEREMETRE_START_SHUNT", 3, "_AMPEREMETRE_RESULTATS_SHUNT", False),
    "resistance": _Meter("_OHMMETRE_START", 3, "_OHMMETRE_RESULTATS", False),
    "diode_voltage": _Meter("_VDIODE_START", 1, "_VDIODE_RESULTATS", False),
    "thermistor": _Meter("_CTN_START_V1", 0, "_CTN_RESULTATS_V1", False),
    "thermocouple": _Meter(None, 0, "", False, channel_exports=(
        ("_THERMOCOUPLE_START_V1", "_THERMOCOUPLE_RESULTATS_V1"),
        ("_THERMOCOUPLE_START_V2", "_THERMOCOUPLE_RESULTATS_V2"))),
    "battery_voltage": _Meter(None, 0, "_MES_VBAT", False),
    "loop_current": _Meter(None, 0, "_MES_420MA", False),
    "so2_bridge": _Meter(None, 0, "_MES_PONT_SO2", False),
    "so2_differential": _Meter(None, 0, "_MES_DIFF_SO2", False),
    "analog_input": _Meter(None, 0, "_MESURE_ANA_EXT", False, input_word=True),
    "analog_mic": _Meter(None, 0, "_MESURE_ANAMIC", False, input_word=True),
}


class _Scope(NamedTuple):
    setup: str
    setup_words: int
    run: Optional[str]
    results: str
    stop: Optional[str]
    by_channel: bool


# (quantity, both channels) -> the exports of one capture.
SCOPES = {
    ("voltage", False): _Scope("_SCOPE_INIT_ACQUIS", 5, "_SCOPE_RUN", "_SCOPE_RESULTATS", "_SCOPE_STOP", True),
    ("voltage", True): _Scope("_SCOPE_INIT_ACQUIS_V1V2", 8, "_SCOPE_RUN", "_SCOPE_RESULTATS_V1V2", "_SCOPE_STOP", False),
    ("current", False): _Scope("_SCOPE_AMP_INIT_ACQUIS", 5, "_SCOPE_AMP_RUN", "_SCOPE_AMP_RESULTATS",
                               "_SCOPE_AMP_STOP", True),
    ("current", True): _Scope("_SCOPE_AMP_INIT_ACQUIS_V1V2", 8, "_SCOPE_AMP_RUN", "_SCOPE_AMP_RESULTATS_V1V2",
                              "_SCOPE_AMP_STOP", False),
    # The voltage and current pair has no run or stop of its own.
    ("voltage+current", True): _Scope("_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2", 8, None,
                                      "_SCOPE_VOLT_AMP_RESULTATS_V1V2", None, False),
}


class _Rolling(NamedTuple):
    start: str
    start_words: int
    results: str
    by_channel: bool
    two_channels: bool


ROLLINGS = {
    ("voltage", False): _Rolling("_START_ROLLING", 3, "_ROLLING_RESULTATS", True, False),
    ("voltage", True): _Rolling("_START_ROLLING_V1V2", 5, "_ROLLING_RESULTATS_V1V2", False, True),
    ("resistance", False): _Rolling("_START_ROLLING_OHM", 3, "_READ_ROLLING_OHM", False, False),
}


def _channels(channels):
    """(1,), (2,) or (1, 2) from 1, 2, or a sequence of them."""
    chosen = (channels,) if isinstance(channels, int) else tuple(channels)
    if chosen not in ((1,), (2,), (1, 2)):
        raise ValueError(f"channels is 1, 2 or (1, 2), not {channels!r}")
    return chosen


def _words(given, count, name):
    """The `count` parameter words of `name`: the given ones checked as 32-bit words, zeros after."""
    words = [_calls._number("word", w, name) for w in given]
    if len(words) > count:
        raise ValueError(f"{name} sends {count} parameter words, not {len(words)}")
    return words + [0] * (count - len(words))


def _timing_words(period, samples, words, count, name):
    """Set-up words from a period and a sample count, as the virtual board reads them (word 0
    the sample period in microseconds, word 1 the samples per channel; 0 is the board's
    default), or the caller's own `words` for a board with other set-up words."""
    if words is not None:
        if period is not None or samples is not None:
            raise ValueError("give either period and samples, or the set-up words themselves")
        return _words(words, count, name)
    period_us = 0
    if period is not None:
        if not period > 0:
            raise ValueError(f"period is a time in seconds above 0, not {period!r}")
        period_us = round(period * 1e6)
        if period_us < 1:
            raise ValueError(f"period {period!r} s is below the 1 µs a set-up word counts in")
    count_word = 0
    if samples is not None:
        if isinstance(samples, bool) or not isinstance(samples, int) or samples < 1:
            raise ValueError(f"samples is a count above 0, not {samples!r}")
        count_word = samples
    return _words((period_us, count_word), count, name)


class Board:
    """A started board. Made by kalvesta.open(); use it in a `with` block, or call close().

    Attributes: `handle` (the board handle the exports are given), `card` ("ISA", "USB" or
    "USB_JOV", the kind it was started as), `description` (the board description in force, a
    kalvesta.board.BoardDescription, or None: values are raw), `raw` (the kalvesta.raw.Kalvesta
    object under it: every export, unchecked), `eeprom` and `serial`, `closed`.
    """

    def __init__(self, handle=0, card="ISA", board_file=None, library=None):
        global _open_board
        self._closed = True
        if _open_board is not None and _open_board() is not None and not _open_board().closed:
            raise RuntimeError(f"{_open_board()!r} is still open: the library keeps one context per process, "
                               "so close it before opening another")
        self.handle = _calls._number("board", handle, "open")
        self.card = description_reader._card_name(_calls.Card.from_kind(card))
        self._rolling = None
        self.raw = Kalvesta(library, board_description=board_file)
        self._fn = self.raw._functions
        # What each call fills, allocated once: the 1 MiB reply buffer (texts, EEPROM bytes, and
        # outgoing bytes), result words, the records.
        self._bytes = (ctypes.c_uint8 * REPLY_BUFFER_BYTES)()
        self._text = (ctypes.c_char * REPLY_BUFFER_BYTES).from_buffer(self._bytes)
        self._words = (ctypes.c_int32 * 9)()
        self._block = records.KalvestaBlockRecord()
        self._roll = records.KalvestaRollRecord()
        self._roll2 = records.KalvestaRollRecordV1V2()
        self._serial_reply = ctypes.POINTER(ctypes.c_uint8)()
        self._serial_size = ctypes.c_uint32()
        self._start(card)
        _open_board = weakref.ref(self)
        self._units = {}
        self._describe_results()
        self.eeprom = Eeprom(self)
        self.serial = Serial(self)

    # ---- life cycle -------------------------------------------------------------------

    def _start(self, card):
        drivers = ctypes.c_uint32()
        with _LOCK:
            code = self._fn["_WAITBOARDINIT"](0, 0, ctypes.byref(drivers))
        if code != 0:
            self._clean_up()
            raise error_for(code, "_WAITBOARDINIT")
        outcome = self.raw.APPLI_START(self.handle, card)  # picks the description, as every host does
        if not outcome.ok:
            self._clean_up()
            raise error_for(outcome.code, "_APPLI_START")
        self._closed = False
        self.description = self.raw.description

    def _describe_results(self):
        for export in {m.results for m in METERS.values() if m.results} | \
                {r for m in METERS.values() for _, r in m.channel_exports}:
            [word] = description_reader.result_meaning(self.description, export, [0])[:1]
            self._units[export] = (word.name, word.unit.symbol if word.unit else RAW,
                                   word.unit.scale if word.unit else None)

    def _clean_up(self):
        with _LOCK:
            self._fn["_CLOSEBOARD"]()
            return self._fn["_CLEANUPMEAS"]()

    def close(self):
        """Ends a rolling acquisition still running, then closes the board (_CLOSEBOARD) and
        releases the drivers (_CLEANUPMEAS). A second close() does nothing. Raises
        ExchangeFailed when the drivers' clean-up fails (the board is closed all the same)."""
        global _open_board
        if self._closed:
            return
        rolling, self._rolling = self._rolling, None
        if rolling is not None and rolling() is not None:
            rolling().close()
        self._closed = True
        if _open_board is not None and _open_board() is self:
            _open_board = None
        code = self._clean_up()
        if code not in ROWS["_CLEANUPMEAS"].success:
            raise error_for(code, "_CLEANUPMEAS")

    @property
    def closed(self):
        return self._closed

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        try:
            self.close()
        except Exception:
            if kind is None:  # an error of the block itself is the one to see
                raise
        return False

    def __del__(self):
        try:
            if not self._closed:
                self.close()
        except Exception:  # pragma: no cover - interpreter shutdown
            pass

    def __repr__(self):
        state = "closed" if self._closed else "open"
        about = f"described by {self.description.board}" if self.description else "raw: no board description"
        return f"<kalvesta.Board {self.handle} ({self.card}), {state}, {about}>"

    def _live(self):
        if self._closed:
            raise BoardClosed("this Board is closed: open a new one with kalvesta.open()")

    def _check(self, code, export, success=(0,)):
        if code not in success:
            raise error_for(code, export)

    # ---- meter and sensor reads -------------------------------------------------------

    def _read(self, export, code):
        if code != 0:
            raise error_for(code, export)
        raw = self._words[0]
        name, unit, scale = self._units[export]
        # tuple.__new__ straight: half the cost of the named tuple's own constructor.
        return _new_reading(Reading, (raw * scale if scale is not None else raw, unit, name, raw, export))

    def _meter(self, meter, channel, start_words):
        if self._closed:
            self._live()
        words = _NO_WORDS[:meter.start_words] if start_words is None else \
            _words(start_words, meter.start_words, meter.start)
        fn = self._fn
        if meter.by_channel:
            if channel != 1 and channel != 2:
                raise BadArgument(250, meter.start)
            channel = 1 if channel == 1 else 2
            with _LOCK:
                code = fn[meter.start](self.handle, channel, *words)
                if code != 0:
                    raise error_for(code, meter.start)
                return self._read(meter.results, fn[meter.results](self.handle, channel, self._words))
        with _LOCK:
            if meter.start is not None:
                code = fn[meter.start](self.handle, *words)
                if code != 0:
                    raise error_for(code, meter.start)
            return self._read(meter.results, fn[meter.results](self.handle, self._words))

    def voltage(self, channel: int = 1, start_words: Optional[Sequence[int]] = None) -> Reading:
        """The voltage of `channel` (1 or 2): _VOLTMETRE_START, then _VOLTMETRE_RESULTATS.

        Returns a Reading: value in the board description's unit (the virtual board's: V), or
        the raw word with unit "raw". `start_words`: up to 5 words the start sends (their
        meaning is the board's; on the virtual board word 0 is the number of readings
        averaged); zeros by default. Raises BadArgument for another channel, and a
        KalvestaError for any failure code.
        """
        return self._meter(METERS["voltage"], channel, start_words)

    def current(self, channel: int = 1, start_words: Optional[Sequence[int]] = None) -> Reading:
        """The current of `channel` (1 or 2): _AMPEREMETRE_START, then _AMPEREMETRE_RESULTATS.
        As voltage(); the virtual board's unit is mA."""
        return self._meter(METERS["current"], channel, start_words)

    def shunt_current(self, start_words: Optional[Sequence[int]] = None) -> Reading:
        """The current through the shunt: _AMPEREMETRE_START_SHUNT (3 words), then
        _AMPEREMETRE_RESULTATS_SHUNT."""
        return self._meter(METERS["shunt_current"], None, start_words)

    def resistance(self, start_words: Optional[Sequence[int]] = None) -> Reading:
        """The resistance: _OHMMETRE_START (3 words), then _OHMMETRE_RESULTATS (virtual board: Ω)."""
        return self._meter(METERS["resistance"], None, start_words)

    def diode_voltage(self, start_words: Optional[Sequence[int]] = None) -> Reading:
        """The diode's forward voltage: _VDIODE_START (1 word), then _VDIODE_RESULTATS."""
        return self._meter(METERS["diode_voltage"], None, start_words)

    def thermistor(self) -> Reading:
        """The thermistor (CTN) temperature on channel 1: _CTN_START_V1, then _CTN_RESULTATS_V1."""
        return self._meter(METERS["thermistor"], None, None)

    def thermocouple(self, channel: int = 1) -> Reading:
        """The thermocouple temperature of `channel` (1 or 2): _THERMOCOUPLE_START_V1 / _V2, then
        _THERMOCOUPLE_RESULTATS_V1 / _V2."""
        if channel != 1 and channel != 2:
            raise BadArgument(250, "_THERMOCOUPLE_START_V1")
        start, results = METERS["thermocouple"].channel_exports[0 if channel == 1 else 1]
        return self._meter(_Meter(start, 0, results, False), None, None)

    def battery_voltage(self) -> Reading:
        """The battery voltage VBAT: _MES_VBAT (virtual board: V)."""
        return self._meter(METERS["battery_voltage"], None, None)

    def loop_current(self) -> Reading:
        """The 4-20 mA loop current: _MES_420MA (virtual board: mA)."""
        return self._meter(METERS["loop_current"], None, None)

    def so2_bridge(self) -> Reading:
        """The SO2 bridge voltage: _MES_PONT_SO2."""
        return self._meter(METERS["so2_bridge"], None, None)

    def so2_differential(self) -> Reading:
        """The SO2 differential voltage: _MES_DIFF_SO2."""
        return self._meter(METERS["so2_differential"], None, None)

    def analog_input(self, input: int = 1) -> Reading:
        """The external analogue input `input` (sent as the one parameter word): _MESURE_ANA_EXT."""
        return self._one_word(METERS["analog_input"], input)

    def analog_mic(self, input: int = 1) -> Reading:
        """The MIC analogue input `input` (sent as the one parameter word): _MESURE_ANAMIC."""
        return self._one_word(METERS["analog_mic"], input)

    def _one_word(self, meter, word):
        self._live()
        word = _calls._number("word", word, meter.results)
        with _LOCK:
            return self._read(meter.results, self._fn[meter.results](self.handle, self._words, word))

    def cables(self) -> tuple:
        """The cable recognised on each connector: _RECO_CABLES, 5 words on a USB card, 4 else
        (the board's codes, raw)."""
        self._live()
        count = ROWS["_RECO_CABLES"].args[1].size if self.card != "ISA" else 4
        with _LOCK:
            self._check(self._fn["_RECO_CABLES"](self.handle, self._words), "_RECO_CABLES")
            return tuple(self._words[:count])

    # ---- information texts ------------------------------------------------------------

    def _info(self, export):
        self._live()
        with _LOCK:
            self._bytes[0] = 0  # an empty reply leaves an empty text, not an earlier one
            self._check(self._fn[export](self.handle, self._text), export)
            return self._text.value.decode(_ENCODING)

    def boot_info(self) -> str:
        """The boot firmware's text, fields joined by '/': _INFO_BOOT ("TARVION-SIM/BOOT/1.0")."""
        return self._info("_INFO_BOOT")

    def application_info(self) -> str:
        """The application firmware's text: _INFO_APPLI ("TARVION-SIM/APPLI/3.1/ISA")."""
        return self._info("_INFO_APPLI")

    def running_application_info(self) -> str:
        """The running application's text: _INFO_APPLI_ENCOURS."""
        return self._info("_INFO_APPLI_ENCOURS")

    # ---- scope ------------------------------------------------------------------------

    def scope(self, channels: Union[int, Sequence[int]] = (1, 2), period: Optional[float] = None,
              samples: Optional[int] = None, quantity: str = "voltage", selector: int = 0,
              setup_words: Optional[Sequence[int]] = None) -> Capture:
        """Captures `channels` (1, 2 or (1, 2)) with the oscilloscope and returns a Capture.

        Makes the set-up, run, results and stop calls of the `quantity` ("voltage", "current",
        or "voltage+current" for voltage on channel 1 and current on channel 2); stop runs also
        when the read fails. `period` (seconds) and `samples` (per channel) go in the set-up
        words as the virtual board reads them: word 0 the period in µs, word 1 the samples; None
        leaves the board's default (on the virtual board 1 / sample_rate and the whole block: 1000
        samples for one channel, 500 for two). A board whose set-up words mean something else
        takes `setup_words` instead (5 words for one channel, 8 for two). `selector` (0 to 2)
        goes to run and stop unchanged.

        The Capture holds the samples the header announces (never more than the record
        delivered) as numpy arrays in the description's units, with a time axis in seconds
        where it gives the period; raw values labelled "raw" without one. Raises a
        KalvestaError for a failure code, ValueError for channels or timing it cannot send.
        """
        self._live()
        chosen = _channels(channels)
        both = len(chosen) == 2
        try:
            scope = SCOPES[(quantity, both)]
        except KeyError:
            kinds = sorted({q for q, _ in SCOPES})
            raise ValueError(f"quantity is one of {', '.join(kinds)} ("
                             f"voltage+current for both channels only), not {quantity!r}") from None
        words = _timing_words(period, samples, setup_words, scope.setup_words, scope.setup)
        selector = _calls._number("selector", selector, scope.run or scope.setup)
        channel = (chosen[0],) if scope.by_channel else ()
        fn, handle = self._fn, self.handle
        with _LOCK:
            self._check(fn[scope.setup](handle, *channel, *words), scope.setup)
            try:
                if scope.run:
                    self._check(fn[scope.run](handle, selector), scope.run)
                self._check(fn[scope.results](handle, *channel, ctypes.byref(self._block)), scope.results)
                capture = self._capture(scope.results, chosen)
            except BaseException:
                if scope.stop:
                    fn[scope.stop](handle, selector)  # the error already raised is the one to see
                raise
            if scope.stop:
                self._check(fn[scope.stop](handle, selector), scope.stop)
        return capture

    def _capture(self, export, chosen):
        card = _calls.started_card()
        header = self._block.header_words(ROWS[export].args[-1].header_words(card))
        meaning = description_reader.record_meaning(self.description, "block", card, header)
        views = self._block.channels(len(chosen))
        channels = []
        for number, view in zip(chosen, views):
            shown = description_reader.shown_samples(meaning, len(view))
            channels.append(channel_of(number, view, shown, meaning.units[number - 1]))
        return Capture(export, header, description_reader._card_name(card), meaning, channels, self.description)

    # ---- rolling ----------------------------------------------------------------------

    def rolling(self, channels: Union[int, Sequence[int]] = 1, period: Optional[float] = None,
                samples: Optional[int] = None, quantity: str = "voltage", reads: Optional[int] = None,
                start_words: Optional[Sequence[int]] = None):
        """Starts a rolling (continuous) acquisition and yields its reads as Chunks.

            for chunk in board.rolling(channels=(1, 2), period=1e-3, samples=100):
                chunk.read, chunk.time, chunk[1]

        `channels`: 1, 2 or (1, 2) for voltage; `quantity="resistance"` reads the resistance
        acquisition (one channel). `period` (seconds) and `samples` (per channel and read) go
        in the start words as the virtual board reads them (word 0 the period in µs, word 1 the
        samples); `start_words` gives the words themselves instead. `reads`: stop after that
        many reads (None: until the loop ends).

        Each Chunk holds the samples the read delivered, numbered on from the last chunk, with a
        time axis in seconds where the board description gives the period. The iterator is a
        generator: leaving the loop (break, an exception, Ctrl-C) closes it at once and ends the
        acquisition; the board has no rolling stop command, so the next start or close() is what
        the board sees. close() of the Board ends a running acquisition first. Only one runs at
        a time. A failure code raises a KalvestaError (a refused element count NullOrCount).
        """
        self._live()
        chosen = _channels(channels)
        both = len(chosen) == 2
        try:
            rolling = ROLLINGS[(quantity, both)]
        except KeyError:
            raise ValueError(f"a rolling acquisition reads voltage on 1, 2 or (1, 2), or resistance on one "
                             f"channel; not {quantity!r} on {chosen}") from None
        words = _timing_words(period, samples, start_words, rolling.start_words, rolling.start)
        if reads is not None and (isinstance(reads, bool) or not isinstance(reads, int) or reads < 0):
            raise ValueError(f"reads is a count of 0 or more, or None, not {reads!r}")
        if self._rolling is not None and self._rolling() is not None:
            raise RuntimeError("a rolling acquisition is already running on this Board: leave its loop "
                               "or close() it first")
        channel = (chosen[0],) if rolling.by_channel else ()
        with _LOCK:
            self._check(self._fn[rolling.start](self.handle, *channel, *words), rolling.start)
        iterator = self._chunks(rolling, channel, chosen, reads)
        self._rolling = weakref.ref(iterator)
        return iterator

    def _chunks(self, rolling, channel, chosen, reads):
        record = self._roll2 if rolling.two_channels else self._roll
        results = self._fn[rolling.results]
        read = 0
        first_index = 0
        try:
            while reads is None or read < reads:
                if self._closed:
                    self._live()
                with _LOCK:
                    code = results(self.handle, *channel, ctypes.byref(record))
                    if code not in _ROLL_OK:
                        raise error_for(code, rolling.results)
                    card = _calls.started_card()
                    header = record.header_words(10 if card.usb_jov else 9)
                    meaning = description_reader.record_meaning(self.description, "rolling", card, header)
                    data = [channel_of(number, view, len(view), meaning.units[number - 1])
                            for number, view in zip(chosen, record.channels(usb=card.usb))]
                read += 1
                chunk = Chunk(read, code, header, first_index, meaning, data)
                first_index += len(chunk)
                yield chunk
        finally:
            self._rolling = None


class Eeprom:
    """The board's EEPROM: read(address, length) -> bytes, write(address, data)."""

    _FILL = (0xA5, 0x5A)  # two fills: a byte the board did not send shows the fill both times

    def __init__(self, board):
        self._board = board

    def read(self, address: int, length: int) -> bytes:
        """The bytes the board sends for `length` bytes from `address` (_READ_EEPROM; both
        0 to 255, one payload byte each): as many as were received, at most `length`.

        The library does not tell how many bytes arrived: they land at the start of the
        buffer, so the buffer is filled with a known byte first; where the answer ends in that
        byte, a second read with another fill tells received bytes from unwritten ones.
        Raises ValueError for an address or length outside 0..255, ExchangeFailed when the
        board refuses.
        """
        board = self._board
        board._live()
        for value, what in ((address, "address"), (length, "length")):
            if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value <= 255:
                raise ValueError(f"the EEPROM read's {what} is 0 to 255 (one payload byte), not {value!r}")
        answers = []
        for fill in self._FILL:
            with _LOCK:
                ctypes.memset(board._bytes, fill, length)
                board._check(board._fn["_READ_EEPROM"](board.handle, board._bytes, address, length), "_READ_EEPROM")
                answers.append(ctypes.string_at(board._bytes, length))
            if not answers[0].endswith(bytes((self._FILL[0],))):
                return answers[0]
        first, second = answers
        received = length
        while received and first[received - 1] == self._FILL[0] and second[received - 1] == self._FILL[1]:
            received -= 1
        return second[:received]

    def write(self, address: int, data: bytes) -> None:
        """Writes `data` at `address`: _WRITE_EEPROM (address 0 to 255, at most 255 bytes, sent
        as the address byte, the length byte and the data) or, beyond address 255,
        _WRITE_EEPROM_EXP (address up to 0xFFFF: its high and low bytes, then the data).
        Raises ExchangeFailed when the board does not confirm the write."""
        board = self._board
        board._live()
        data = _calls._bytes(data, "_WRITE_EEPROM")
        if isinstance(address, bool) or not isinstance(address, int) or not 0 <= address <= 0xFFFF:
            raise ValueError(f"the EEPROM address is 0 to 0xFFFF, not {address!r}")
        if address <= 255:
            if len(data) > 255:
                raise ValueError(f"_WRITE_EEPROM sends at most 255 bytes (one length byte), not {len(data)}")
            payload = bytes((address, len(data))) + data
            with _LOCK:
                ctypes.memmove(board._bytes, payload, len(payload))
                board._check(board._fn["_WRITE_EEPROM"](board.handle, board._bytes, len(payload)), "_WRITE_EEPROM")
            return
        if len(data) > REPLY_BUFFER_BYTES:
            raise ValueError(f"at most {REPLY_BUFFER_BYTES} bytes at once")
        prefix = (address >> 8) << 16 | (address & 0xFF)
        with _LOCK:
            ctypes.memmove(board._bytes, data, len(data))
            board._check(board._fn["_WRITE_EEPROM_EXP"](board.handle, board._bytes, prefix, len(data)),
                         "_WRITE_EEPROM_EXP")


class Serial:
    """The board's serial port: open(setting), send(bytes), receive() -> bytes, close()."""

    def __init__(self, board):
        self._board = board

    def open(self, setting: int = 0) -> None:
        """Opens the port with one setting word, sent unchanged (its meaning is the board's):
        _OPEN_UART_COM."""
        board = self._board
        board._live()
        setting = _calls._number("word", setting, "_OPEN_UART_COM")
        with _LOCK:
            board._check(board._fn["_OPEN_UART_COM"](board.handle, setting), "_OPEN_UART_COM")

    def send(self, data: bytes) -> None:
        """Sends `data` (bytes, or anything of bytes 0 to 255) through the port: _SEND_UART_COM."""
        board = self._board
        board._live()
        data = _calls._bytes(data, "_SEND_UART_COM")
        if len(data) > REPLY_BUFFER_BYTES:
            raise ValueError(f"at most {REPLY_BUFFER_BYTES} bytes at once")
        with _LOCK:
            ctypes.memmove(board._bytes, data, len(data))
            board._check(board._fn["_SEND_UART_COM"](board.handle, board._bytes, len(data)), "_SEND_UART_COM")

    def receive(self) -> bytes:
        """The bytes the board collected from the port since the last receive (_RECEIVE_UART_COM);
        b"" when it delivered none."""
        board = self._board
        board._live()
        with _LOCK:
            code = board._fn["_RECEIVE_UART_COM"](board.handle, ctypes.byref(board._serial_reply),
                                                  ctypes.byref(board._serial_size))
            board._check(code, "_RECEIVE_UART_COM")
            # The library owns the reply until the next receive or close: copied here.
            return ctypes.string_at(board._serial_reply, board._serial_size.value) if board._serial_reply else b""

    def close(self) -> None:
        """Closes the port: _CLOSE_UART_COM."""
        board = self._board
        board._live()
        with _LOCK:
            board._check(board._fn["_CLOSE_UART_COM"](board.handle), "_CLOSE_UART_COM")


def open(board: int = 0, card: str = "ISA", board_file: Optional[Union[str, os.PathLike]] = None,
         library: Optional[Union[str, os.PathLike]] = None) -> Board:
    """Starts a board and returns it as a Board; use it as a context manager.

        with kalvesta.open(card="USB") as board:
            board.voltage(1)

    Makes the start calls in order: _WAITBOARDINIT (the drivers), _APPLI_START(board, card);
    close() (or the end of the `with` block) makes _CLOSEBOARD and _CLEANUPMEAS.

    board: the board handle given to every export (0 for the first board).
    card: the card kind, exactly "USB", "USB_JOV", or any other text for ISA; it decides where
        the records keep their counts, so give the kind the board is.
    board_file: the board description to read values through (a path; "none" for raw values).
        Without it: $KALVESTA_BOARD_DESCRIPTION, else NAME.board.json of the board that names
        itself in _INFO_APPLI's text (up to its first '/'), looked for in each directory of
        LD_LIBRARY_PATH (PATH on Windows), that is beside the board's driver library. None
        found: values are raw and labelled "raw".
    library: the Kalvesta library file; else $KALVESTA_LIBRARY, else the loader's search.

    Returns the Board: voltage(), current() and the other meter and sensor reads, scope(),
    rolling(), eeprom.read() / write(), serial.open() / send() / receive() / close(), the
    information texts (boot_info(), application_info()), and raw, the mirror under it; see
    help(kalvesta.Board).

    Raises: LibraryNotFound when the library cannot be loaded; DescriptionError when the named
    description is no description; ExchangeFailed (254) when no board is found or the start
    fails (the drivers are cleaned up before it is raised); RuntimeError while another Board
    is open in this process (the library keeps one context per process: close that one first).
    """
    return Board(board, card, board_file, library)
