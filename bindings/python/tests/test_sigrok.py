"""kalvesta.sigrok.write_session: files that Debian's sigrok-cli reads back with the samples,
the rate and the names given; the mistakes refused before anything is written."""
import struct
import sys

import numpy
import pytest

import kalvesta
from conftest import SOURCE_DIR
from kalvesta import sigrok

sys.path.insert(0, str(SOURCE_DIR / "tests" / "support"))
from sigrok_readback import read_session  # noqa: E402


def float32(values):
    return [struct.unpack("<f", struct.pack("<f", float(v)))[0] for v in values]


@pytest.mark.parametrize("channels, rate, stored, names", [
    pytest.param([("channel 1", [1.5, -2.25, 1e-3], "mV"), ("channel 2", [0, 7, -32768], None)], 10000.0, 10000,
                 ["channel 1 (mV)", "channel 2 (raw)"], id="a list with a unit, raw integers"),
    pytest.param([("a", numpy.linspace(-1, 1, 7), "V"), ("b", numpy.arange(7, dtype=numpy.int16), "\u00b5A")],
                 2.5e6, 2500000, ["a (V)", "b (\u00b5A)"], id="numpy float64 and int16"),
    pytest.param([("channel 1", (0.1, 0.2), None)], None, None, ["channel 1 (raw)"], id="no rate: by index"),
    pytest.param([("channel 1", [1, 2], "V")], 333333.3, 333333, ["channel 1 (V)"], id="a rate kept in whole hertz"),
    pytest.param([("channel 1", [1, 2], "V")], 0.5, None, ["channel 1 (V)"], id="below 1 Hz: by index"),
    pytest.param([("channel 1", [1, 2], "V")], 2.5, None, ["channel 1 (V)"], id="2.5 Hz: no whole hertz"),
    pytest.param([(" lead\\back", [3], "V")], 1000, 1000, [" lead\\back (V)"], id="a name as the INI reader keeps it"),
    pytest.param([("channel 1", numpy.array([], dtype=numpy.float32), None)], 100, 100, ["channel 1 (raw)"],
                 id="no samples"),
])
def test_sigrok_cli_reads_back_what_was_written(tmp_path, channels, rate, stored, names):
    path = tmp_path / "capture.sr"
    assert sigrok.write_session(path, channels, rate) == stored
    session = read_session(path)
    assert (session.samplerate, session.names) == (stored, names)
    assert session.count == len(channels[0][1])
    assert session.values == [float32(values) for _, values, _ in channels]


def test_a_long_capture_is_written_in_chunks_read_back_in_order(tmp_path, monkeypatch):
    monkeypatch.setattr(sigrok, "CHUNK_SAMPLES", 3)
    ramp, fall = list(range(10)), [-v for v in range(10)]
    sigrok.write_session(tmp_path / "long.sr", [("up", ramp, None), ("down", numpy.array(fall), None)], 10)
    session = read_session(tmp_path / "long.sr")
    assert session.count == 10
    assert session.values == [float32(ramp), float32(fall)]


def test_a_capture_of_the_virtual_board_reads_back_with_its_rate_units_and_values(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("KALVESTA_SIM_CONFIG", str(tmp_path / "sim.ini"))
    monkeypatch.setenv("KALVESTA_SIM_EEPROM", str(tmp_path / "eeprom.bin"))
    monkeypatch.delenv("KALVESTA_BOARD_DESCRIPTION", raising=False)
    (tmp_path / "sim.ini").write_text("card = USB\n")
    with kalvesta.open(card="USB") as board:
        capture = board.scope(channels=(1, 2), period=200e-6, samples=20)
    assert capture.to_sigrok(tmp_path / "capture.sr") == 5000
    session = read_session(tmp_path / "capture.sr")
    assert (session.samplerate, session.names, session.count) == (5000, ["CH1 (mV)", "CH2 (mV)"], 20)
    assert session.values == [float32(channel.values) for channel in capture.channels]


@pytest.mark.parametrize("channels, rate, error, message", [
    ([], 10, ValueError, "at least one channel"),
    ([("channel 1", [1])], 10, ValueError, "give (name, values, unit)"),
    ([("", [1], None)], 10, ValueError, "the name must be a text that is not empty"),
    ([("channel 1", [1], "")], 10, ValueError, "the unit must be a text that is not empty"),
    ([("channel\n1", [1], None)], 10, ValueError, "holds a control character"),
    ([("channel 1", [1], 3)], 10, ValueError, "the unit must be a text"),
    ([("channel 1", numpy.zeros((2, 2)), None)], 10, ValueError, "one-dimensional"),
    ([("channel 1", [1], None)], 0, ValueError, "positive number of hertz"),
    ([("channel 1", [1], None)], -10, ValueError, "positive number of hertz"),
    ([("channel 1", [1], None)], float("nan"), ValueError, "positive number of hertz"),
    ([("channel 1", [1], None)], "10k", ValueError, "positive number of hertz"),
    ([("channel 1", [1], None)], True, ValueError, "positive number of hertz"),
    ([("channel 1", [1], None), ("channel 2", ["x"], None)], 10, TypeError, ""),
    ([("channel 1", numpy.array(["x"]), None)], 10, TypeError, "must be numbers"),
])
def test_mistakes_raise_and_leave_no_file(tmp_path, channels, rate, error, message):
    path = tmp_path / "capture.sr"
    with pytest.raises(error, match=None if not message else __import__("re").escape(message)):
        sigrok.write_session(path, channels, rate)
    assert not path.exists()
