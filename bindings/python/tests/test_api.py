"""The high-level API against the virtual board: start and clean-up order, values in the board
description's units (raw without one), captures and rolling chunks, errors by result code,
use after close, the rolling iterator's clean stop, EEPROM and serial bytes as received."""
import csv
import io
import os
import pathlib
import signal
import subprocess
import sys
import time

import pytest

import kalvesta
from kalvesta import Result

numpy = pytest.importorskip("numpy")

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[3]

# Steady signals: channel 1 at 1.5 V, channel 2 at -0.25 V.
STEADY = """
ch1.dc = 1.5
ch1.amplitude = 0
ch1.noise = 0
ch2.dc = -0.25
ch2.amplitude = 0
ch2.noise = 0
"""


class Calls(dict):
    """The Board's table of bound exports, noting the name of every export it hands out."""

    def __init__(self, functions):
        super().__init__(functions)
        self.made = []

    def __getitem__(self, name):
        self.made.append(name)
        return super().__getitem__(name)


@pytest.fixture
def board_on(tmp_path, monkeypatch):
    """board_on(config="", card=None, **open_arguments): a Board opened on a virtual board so
    configured (card: the board's and the opened kind, ISA by default), its calls noted in
    board._fn.made; closed after the test."""
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("KALVESTA_SIM_CONFIG", str(tmp_path / "sim.ini"))
    monkeypatch.setenv("KALVESTA_SIM_EEPROM", str(tmp_path / "eeprom.bin"))
    monkeypatch.delenv("KALVESTA_BOARD_DESCRIPTION", raising=False)
    opened = []

    def open_board(config="", card="ISA", **arguments):
        (tmp_path / "sim.ini").write_text(f"card = {card}\n{config}\n")
        board = kalvesta.open(card=card, **arguments)
        board._fn = Calls(board._fn)
        opened.append(board)
        return board

    yield open_board
    for board in opened:
        board.close()


@pytest.mark.parametrize("read, config, value, unit, name", [
    (lambda b: b.voltage(1), STEADY, 1.5, "V", "voltage"),
    (lambda b: b.voltage(2), STEADY, -0.25, "V", "voltage"),
    (lambda b: b.current(1), STEADY, 1.5, "mA", "current"),  # 1 V across the board's 1 kOhm load
    (lambda b: b.resistance(), "resistance = 2200", 2200, "Ω", "resistance"),
    (lambda b: b.diode_voltage(), "", 0.65, "V", "forward voltage"),
    (lambda b: b.thermistor(), "", 25, "°C", "temperature"),
    (lambda b: b.thermocouple(2), "", 25, "°C", "temperature"),
    (lambda b: b.battery_voltage(), "", 12, "V", "battery voltage"),
    (lambda b: b.loop_current(), "", 12, "mA", "loop current"),
    (lambda b: b.so2_bridge(), "", 1.25, "mV", "bridge voltage"),
    (lambda b: b.analog_input(1), STEADY, 1.5, "V", "input voltage"),
])
def test_meter_reads_in_the_descriptions_units(board_on, read, config, value, unit, name):
    reading = read(board_on(config))
    assert (reading.unit, reading.name) == (unit, name)
    assert reading.value == pytest.approx(value)


@pytest.mark.parametrize("board_file", ["none", "description without results"])
def test_meter_reads_raw_without_a_description_of_the_word(board_on, tmp_path, board_file):
    if board_file != "none":
        board_file = tmp_path / "bare.board.json"
        board_file.write_text('{"format": "kalvesta-board-description", "version": 1, "board": "TARVION-SIM"}')
    board = board_on(STEADY, board_file=str(board_file))
    reading = board.voltage(1)
    assert reading == kalvesta.Reading(1500000, "raw", "raw", 1500000, "_VOLTMETRE_RESULTATS")
    assert str(reading) == "1500000 (raw)"


def test_open_starts_and_close_cleans_up_in_order(board_on):
    board = board_on()
    assert board.description.board == "TARVION-SIM" and board.card == "ISA"
    board.voltage(1)
    board.close()
    assert board._fn.made[-4:] == ["_VOLTMETRE_START", "_VOLTMETRE_RESULTATS", "_CLOSEBOARD", "_CLEANUPMEAS"]
    board.close()  # a second close does nothing
    assert board._fn.made[-1] == "_CLEANUPMEAS" and board._fn.made.count("_CLEANUPMEAS") == 1


def test_a_board_that_cannot_start_raises_and_cleans_up(board_on, tmp_path):
    (tmp_path / "sim.ini").write_text("boards = 0\n")
    with pytest.raises(kalvesta.ExchangeFailed) as raised:
        kalvesta.open()
    assert (raised.value.code, raised.value.export) == (Result.EXCHANGE_FAILED, "_WAITBOARDINIT")
    board = board_on(STEADY)  # nothing was left open
    assert board.voltage(1).value == pytest.approx(1.5)


def test_one_board_open_at_a_time(board_on):
    board = board_on()
    for second in (kalvesta.open, kalvesta.Board):
        with pytest.raises(RuntimeError, match="still open"):
            second()
    board.close()
    with kalvesta.open() as again:
        assert not again.closed
    assert again.closed


@pytest.mark.parametrize("use", [
    lambda b: b.voltage(1),
    lambda b: b.scope(),
    lambda b: b.rolling(),
    lambda b: b.application_info(),
    lambda b: b.eeprom.read(0, 4),
    lambda b: b.eeprom.write(0, b"x"),
    lambda b: b.serial.send(b"x"),
    lambda b: b.serial.receive(),
])
def test_use_after_close_is_refused(board_on, use):
    board = board_on()
    board.close()
    calls = len(board._fn.made)
    with pytest.raises(kalvesta.BoardClosed, match="closed"):
        use(board)
    assert len(board._fn.made) == calls  # nothing reached the library


@pytest.mark.parametrize("config, call, error, code, export", [
    ("", lambda b: b.voltage(3), kalvesta.BadArgument, Result.BAD_ARGUMENT, "_VOLTMETRE_START"),
    ("", lambda b: b.thermocouple(0), kalvesta.BadArgument, Result.BAD_ARGUMENT, "_THERMOCOUPLE_START_V1"),
    ("", lambda b: b.scope(selector=3), kalvesta.BadArgument, Result.BAD_ARGUMENT, "_SCOPE_RUN"),
    ("fault.measure.3 = general 1", lambda b: b.voltage(1), kalvesta.ExchangeFailed, Result.EXCHANGE_FAILED,
     "_VOLTMETRE_RESULTATS"),
    ("fault.measure.3 = status 7", lambda b: b.voltage(1), kalvesta.BoardStatus, 7, "_VOLTMETRE_RESULTATS"),
    ("fault.measure.1 = send", lambda b: b.voltage(1), kalvesta.ExchangeFailed, Result.EXCHANGE_FAILED,
     "_VOLTMETRE_START"),
    ("fault.measure.39 = status 4", lambda b: b.scope(), kalvesta.BoardStatus, 4, "_SCOPE_RESULTATS_V1V2"),
    ("fault.measure.65 = general 1", lambda b: next(b.rolling(channels=(1, 2))), kalvesta.ExchangeFailed,
     Result.EXCHANGE_FAILED, "_ROLLING_RESULTATS_V1V2"),
    ("fault.system.250 = fetch", lambda b: b.application_info(), kalvesta.ExchangeFailed,
     Result.EXCHANGE_FAILED, "_INFO_APPLI"),
    ("fault.system.9 = status 4", lambda b: b.eeprom.read(0, 4), kalvesta.ExchangeFailed,
     Result.EXCHANGE_FAILED, "_READ_EEPROM"),
    ("fault.system.8 = status 5", lambda b: b.eeprom.write(0, b"x"), kalvesta.ExchangeFailed,
     Result.EXCHANGE_FAILED, "_WRITE_EEPROM"),
    ("fault.system.101 = status 2", lambda b: b.serial.send(b"x"), kalvesta.BoardStatus, 2, "_SEND_UART_COM"),
])
def test_failure_codes_raise_by_class(board_on, config, call, error, code, export):
    board = board_on(config)
    with pytest.raises(error) as raised:
        call(board)
    assert isinstance(raised.value, kalvesta.KalvestaError)
    assert (raised.value.code, raised.value.export) == (code, export)
    assert type(raised.value.code) is type(code)
    assert export in str(raised.value) and raised.value.meaning in str(raised.value)


@pytest.mark.parametrize("code, error", [
    (250, kalvesta.BadArgument), (253, kalvesta.NullOrCount), (254, kalvesta.ExchangeFailed),
    (44, kalvesta.BoardStatus), (0, kalvesta.BoardStatus),  # 0 from an export that succeeds with 1
])
def test_each_code_has_its_class(code, error):
    raised = kalvesta.errors.error_for(code, "_ANY")
    assert type(raised) is error and isinstance(raised, kalvesta.KalvestaError)
    assert raised.code == code and raised.meaning and "_ANY" in str(raised)


def test_a_failed_scope_read_still_stops_the_scope(board_on):
    board = board_on("fault.measure.39 = status 4")
    with pytest.raises(kalvesta.BoardStatus):
        board.scope(channels=(1, 2))
    assert board._fn.made[-4:] == ["_SCOPE_INIT_ACQUIS_V1V2", "_SCOPE_RUN", "_SCOPE_RESULTATS_V1V2", "_SCOPE_STOP"]


@pytest.mark.parametrize("card, board_file, channels, announced, unit, timed", [
    # A USB card's six header words carry the channels' unit code (word 4).
    ("USB", None, (1, 2), 200, "mV", True),
    # One channel's three words, and ISA's four, stop before it: the samples stay raw, the
    # period is known.
    ("USB", None, 2, 200, "raw", True),
    ("ISA", None, (1, 2), 200, "raw", True),
    # No description: the whole block (the board leaves it 0 after the samples), no time axis.
    ("USB", "none", (1, 2), 500, "raw", False),
    ("USB", "none", 1, 1000, "raw", False),
])
def test_scope_capture(board_on, card, board_file, channels, announced, unit, timed):
    board = board_on(STEADY, card, board_file=board_file)
    capture = board.scope(channels=channels, period=100e-6, samples=200)
    numbers = (channels,) if isinstance(channels, int) else channels
    assert [c.number for c in capture.channels] == list(numbers)
    level = {1: 1500.0, 2: -250.0}
    for channel in capture.channels:
        assert channel.values.dtype == numpy.float64 and len(channel.values) == announced
        assert set(channel.values[:200]) == {level[channel.number]} and set(channel.values[200:]) <= {0.0}
        assert channel.unit == unit
    assert capture.card == card
    assert len(capture.header) == {("USB", 2): 6, ("ISA", 2): 4, ("USB", 1): 3}[(card, len(numbers))]
    if timed:
        assert numpy.allclose(numpy.diff(capture.time), 100e-6) and capture.samplerate_hz == pytest.approx(1e4)
    else:
        assert capture.time is None and capture.samplerate_hz is None
    assert list(capture.index) == list(range(announced))


def test_capture_csv_and_plot(board_on, tmp_path):
    capture = board_on(STEADY, "USB").scope(channels=(1, 2), period=100e-6, samples=50)
    rows = list(csv.reader(io.StringIO(capture.to_csv())))
    assert rows[0] == ["sample", "time (s)", "CH1 voltage (mV)", "CH2 voltage (mV)"]
    assert len(rows) == 51 and [float(v) for v in rows[2][2:]] == [1500.0, -250.0]
    assert float(rows[2][1]) - float(rows[1][1]) == pytest.approx(100e-6)
    capture.to_csv(tmp_path / "capture.csv")
    assert (tmp_path / "capture.csv").read_text().splitlines()[1:3] == capture.to_csv().splitlines()[1:3]
    pytest.importorskip("matplotlib")
    capture.plot(tmp_path / "capture.png")
    assert (tmp_path / "capture.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_plot_without_matplotlib_says_what_to_install(board_on, monkeypatch):
    capture = board_on(STEADY).scope(channels=1, samples=10)
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    with pytest.raises(ImportError, match="python3-matplotlib"):
        capture.plot("never.png")


def test_to_sigrok_hands_over_channels_rate_and_units(board_on, monkeypatch):
    written = []
    fake = type(sys)("kalvesta.sigrok")
    fake.write_session = lambda path, channels, samplerate_hz: written.append((path, channels, samplerate_hz))
    monkeypatch.setitem(sys.modules, "kalvesta.sigrok", fake)
    monkeypatch.delattr(kalvesta, "sigrok", raising=False)
    capture = board_on(STEADY, "USB").scope(channels=(1, 2), period=200e-6, samples=20)
    capture.to_sigrok("capture.sr")
    [(path, channels, rate)] = written
    assert path == "capture.sr" and rate == pytest.approx(5000)
    assert [(name, unit, list(values)) for name, values, unit in channels] == \
        [("CH1", "mV", [1500.0] * 20), ("CH2", "mV", [-250.0] * 20)]
    with pytest.raises(ValueError, match="sample rate"):
        kalvesta.Capture("_SCOPE_RESULTATS", (), "ISA", kalvesta.board.RecordMeaning(),
                         capture.channels, None).to_sigrok("raw.sr")


@pytest.mark.parametrize("card", ["ISA", "USB", "USB_JOV"])
def test_rolling_chunks_continue_each_other(board_on, card):
    board = board_on(STEADY, card)
    chunks = list(board.rolling(channels=(1, 2), period=1e-3, samples=50, reads=3))
    assert [c.read for c in chunks] == [1, 2, 3]
    assert list(numpy.concatenate([c.index for c in chunks])) == list(range(150))
    times = numpy.concatenate([c.time for c in chunks])
    assert numpy.allclose(numpy.diff(times), 1e-3) and times[0] == 0
    for chunk in chunks:
        assert [set(chunk[1]), set(chunk[2])] == [{1500.0}, {-250.0}]
        assert [c.unit for c in chunk.channels] == ["mV", "mV"]
        assert len(chunk.header) == (10 if card == "USB_JOV" else 9)


def test_rolling_raw_without_a_description(board_on):
    board = board_on(STEADY, board_file="none")
    [first, second] = list(board.rolling(channels=1, samples=40, reads=2))
    assert first.time is None and first.channels[0].unit == "raw"
    assert list(second.index[:2]) == [40, 41] and set(second[1]) == {1500.0}


def test_leaving_the_rolling_loop_ends_the_acquisition(board_on):
    board = board_on(STEADY)
    for chunk in board.rolling(samples=10):
        break
    assert board._rolling is None  # the generator was closed as the loop ended
    calls = len(board._fn.made)
    chunks = board.rolling(samples=10)  # a new one may start
    next(chunks)
    board.close()  # closes the running acquisition before the board
    assert chunks.gi_frame is None
    assert board._fn.made[calls:] == ["_START_ROLLING", "_ROLLING_RESULTATS", "_CLOSEBOARD", "_CLEANUPMEAS"]
    with pytest.raises(StopIteration):
        next(chunks)


def test_ctrl_c_in_the_rolling_loop_closes_the_board(board_on):
    board = board_on(STEADY)
    reads = []
    with pytest.raises(KeyboardInterrupt):
        with board:
            for chunk in board.rolling(channels=(1, 2), samples=10):
                reads.append(chunk.read)
                if chunk.read == 2:
                    raise KeyboardInterrupt
    assert reads == [1, 2] and board.closed and board._rolling is None
    assert board._fn.made[-2:] == ["_CLOSEBOARD", "_CLEANUPMEAS"]


def test_only_one_rolling_acquisition_at_a_time(board_on):
    board = board_on(STEADY)
    running = board.rolling()
    next(running)
    with pytest.raises(RuntimeError, match="already running"):
        board.rolling()
    running.close()
    assert next(board.rolling(reads=1)).read == 1


def test_rolling_log_example_stops_cleanly_on_ctrl_c(tmp_path):
    log = tmp_path / "rolling.csv"
    env = dict(os.environ, KALVESTA_SIM_CONFIG=str(tmp_path / "sim.ini"))
    (tmp_path / "sim.ini").write_text(STEADY)
    example = subprocess.Popen([sys.executable, str(SOURCE_DIR / "examples/python/rolling_log.py"),
                                "--samples", "25", str(log)], cwd=tmp_path, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and (not log.exists() or log.read_text().count("\n") < 60):
        time.sleep(0.05)
    example.send_signal(signal.SIGINT)
    out, err = example.communicate(timeout=60)
    assert example.returncode == 0, err
    assert "stopped by Ctrl-C" in out and "board closed" in out
    rows = list(csv.reader(log.open()))
    assert rows[0] == ["read", "sample", "time (s)", "CH1 voltage (mV)", "CH2 voltage (mV)"]
    reads = [int(row[0]) for row in rows[1:]]
    assert reads and all(reads.count(r) == 25 for r in set(reads))  # every read written whole
    assert [int(row[1]) for row in rows[1:]] == list(range(len(rows) - 1))


@pytest.mark.parametrize("written, address, length, expected", [
    (b"hello", 0, 8, b"hello\xff\xff\xff"),
    (b"", 200, 0, b""),
    # Data ending in the first fill byte: the second read tells it from an unwritten byte.
    (b"\x01\xa5\xa5", 10, 3, b"\x01\xa5\xa5"),
    (bytes(range(255)), 0, 255, bytes(range(255))),
])
def test_eeprom_read_back(board_on, written, address, length, expected):
    board = board_on()
    board.eeprom.write(address, written)
    assert board.eeprom.read(address, length) == expected


@pytest.mark.parametrize("stored", [b"\x11\x22\x33\x44\x55\x66\x77\x88", b"\x11\x22\x33\xa5\x55\x66\x77\x88"])
def test_eeprom_read_gives_only_the_bytes_received(board_on, tmp_path, stored):
    board = board_on()
    board.eeprom.write(0, stored)
    board.close()
    short = board_on("fault.system.9 = short")  # the board sends half of what it was asked for
    assert short.eeprom.read(0, 8) == stored[:4]


def test_eeprom_beyond_address_255_goes_through_the_extended_write(board_on, tmp_path):
    board = board_on()
    board.eeprom.write(0x1234, b"far")
    assert board._fn.made[-1] == "_WRITE_EEPROM_EXP"
    assert (tmp_path / "eeprom.bin").read_bytes()[0x1234:0x1237] == b"far"


@pytest.mark.parametrize("call, message", [
    (lambda b: b.eeprom.read(256, 1), "address is 0 to 255"),
    (lambda b: b.eeprom.read(0, 256), "length is 0 to 255"),
    (lambda b: b.eeprom.write(0, bytes(256)), "at most 255 bytes"),
    (lambda b: b.eeprom.write(0x10000, b"x"), "0 to 0xFFFF"),
    (lambda b: b.scope(channels=3), "channels is 1, 2 or"),
    (lambda b: b.scope(channels=1, quantity="voltage+current"), "quantity is one of"),
    (lambda b: b.scope(period=1e-7), "below the 1 µs"),
    (lambda b: b.scope(samples=10, setup_words=[1]), "either period and samples"),
    (lambda b: b.rolling(quantity="resistance", channels=(1, 2)), "resistance on one"),
])
def test_values_that_cannot_be_sent_are_refused_before_any_call(board_on, call, message):
    board = board_on()
    calls = len(board._fn.made)
    with pytest.raises(ValueError, match=message):
        call(board)
    assert len(board._fn.made) == calls


def test_serial_bytes_as_received(board_on):
    board = board_on()
    board.serial.open(9600)
    board.serial.send(b"ping\x00\xff")
    assert board.serial.receive() == b"ping\x00\xff"
    assert board.serial.receive() == b""
    board.serial.close()


@pytest.mark.parametrize("card, read, text", [
    ("ISA", lambda b: b.boot_info(), "TARVION-SIM/BOOT/1.0"),
    ("USB", lambda b: b.application_info(), "TARVION-SIM/APPLI/3.1/USB"),
    ("ISA", lambda b: b.running_application_info(), "TARVION-SIM/RUNNING/3.1/ISA"),
])
def test_information_texts(board_on, card, read, text):
    assert read(board_on(card=card)) == text


def test_cables_by_card_kind(board_on):
    assert len(board_on(card="USB").cables()) == 5
