"""The binding against the virtual board: what each kind of export fills comes back whole."""
import array
import ctypes

import pytest

import kalvesta

from kalvesta import Result

# Steady signals: channel 1 at 1.5 V, channel 2 at -0.25 V.
STEADY = """
ch1.dc = 1.5
ch1.amplitude = 0
ch1.noise = 0
ch2.dc = -0.25
ch2.amplitude = 0
ch2.noise = 0
"""


def test_no_board_found(lib, start_board, tmp_path):
    (tmp_path / "sim.ini").write_text("boards = 0\n")
    code, drivers = lib.WAITBOARDINIT(0, 0)
    assert drivers == 0
    assert lib.APPLI_START(0, "ISA").code is Result.EXCHANGE_FAILED
    lib.CLEANUPMEAS()


@pytest.mark.parametrize("channel, microvolts", [(1, 1500000), (2, -250000)])
def test_voltmeter_words(start_board, channel, microvolts):
    lib = start_board(STEADY)
    assert lib.VOLTMETRE_START(0, channel, 1, 0, 0, 0, 0).ok
    outcome = lib.VOLTMETRE_RESULTATS(0, channel)
    assert outcome.ok and len(outcome.value) == 9
    assert outcome.value[0] == microvolts and outcome.value[5] == channel


@pytest.mark.parametrize("config, call, expected", [
    ("", ("VOLTMETRE_RESULTATS", 0, 3), Result.BAD_ARGUMENT),
    ("", ("SCOPE_RUN", 0, 3), Result.BAD_ARGUMENT),
    ("fault.measure.3 = general 1", ("VOLTMETRE_RESULTATS", 0, 1), Result.EXCHANGE_FAILED),
    ("fault.measure.3 = status 7", ("VOLTMETRE_RESULTATS", 0, 1), 7),
])
def test_result_codes(start_board, config, call, expected):
    lib = start_board(config)
    outcome = getattr(lib, call[0])(*call[1:])
    assert outcome.code == expected and type(outcome.code) is type(expected)
    assert not outcome.ok


def test_ohmmeter_words(start_board):
    lib = start_board("resistance = 2200")
    lib.OHMMETRE_START(0, 0, 0, 0)
    code, words = lib.OHMMETRE_RESULTATS(0)
    assert (code, len(words), words[0]) == (0, 6, 2200000)


@pytest.mark.parametrize("card, header_words", [("ISA", 2), ("USB", 3)])
def test_one_channel_scope_capture(start_board, card, header_words):
    lib = start_board(STEADY, card)
    lib.SCOPE_INIT_ACQUIS(0, 1, 0, 0, 0, 0, 0)
    lib.SCOPE_RUN(0, 0)
    outcome = lib.SCOPE_RESULTATS(0, 1)
    assert outcome.ok and len(outcome.header) == header_words
    assert outcome.header[0] == 1000
    [samples] = outcome.samples
    assert len(samples) == 1000 and set(samples) == {1500}


def test_two_channel_scope_capture_and_numpy(start_board):
    lib = start_board(STEADY, "USB")
    lib.SCOPE_INIT_ACQUIS_V1V2(0, 0, 0, 0, 0, 0, 0, 0, 0)
    lib.SCOPE_RUN(0, 2)
    outcome = lib.SCOPE_RESULTATS_V1V2(0)
    assert outcome.ok and len(outcome.header) == 6
    assert [(len(c), set(c)) for c in outcome.samples] == [(500, {1500}), (500, {-250})]
    numpy = pytest.importorskip("numpy")
    first, second = outcome.arrays()
    assert first.dtype == numpy.int16 and int(second.mean()) == -250


def test_transponder_bytes(start_board):
    lib = start_board()
    lib.START_TRANSPONDEUR(0, 0, 0, 0, 0, 0)
    outcome = lib.READ_TRANSPONDEUR(0, 5)
    assert outcome.ok
    [samples] = outcome.samples
    assert len(samples) == 4000 and list(samples[:3]) == [5, 6, 7] and samples[251] == 0


@pytest.mark.parametrize("card, header_words", [("ISA", 9), ("USB", 9), ("USB_JOV", 10)])
def test_rolling_reads_count_by_card_kind(start_board, card, header_words):
    lib = start_board(STEADY + "rolling_chunk = 120", card)
    lib.START_ROLLING(0, 1, 0, 0, 0)
    one = lib.ROLLING_RESULTATS(0, 1)
    lib.START_ROLLING_V1V2(0, 0, 0, 0, 0, 0)
    two = lib.ROLLING_RESULTATS_V1V2(0)
    assert one.ok and two.ok
    assert len(one.header) == len(two.header) == header_words
    assert [len(c) for c in one.samples] == [120]
    assert [set(c) for c in two.samples] == [{1500}, {-250}]


@pytest.mark.parametrize("method, text", [
    ("INFO_BOOT", "TARVION-SIM/BOOT/1.0"),
    ("INFO_APPLI", "TARVION-SIM/APPLI/3.1/USB"),
])
def test_information_texts(start_board, method, text):
    lib = start_board(card="USB")
    assert tuple(getattr(lib, method)(0)) == (Result.OK, text)


@pytest.mark.parametrize("parameter", [None, "full"])
def test_ram_self_test(start_board, parameter):
    lib = start_board()
    outcome = lib.AUTOTEST_RAM(0, parameter)
    assert outcome.code == 1 and outcome.ok
    assert bytes(outcome.value[:13]) == b"RAM OK 65536\0"


def test_eeprom_survives_a_restart(start_board, lib):
    start_board()
    assert lib.WRITE_EEPROM(0, bytes([16, 3, 0xA1, 0xA2, 0xA3])).ok
    assert lib.WRITE_EEPROM_EXP(0, b"\x5A", 19).ok   # address 19, one byte
    lib.CLOSEBOARD()
    lib.CLEANUPMEAS()
    start_board()
    code, destination = lib.READ_EEPROM(0, 16, 5)
    assert code == 0 and bytes(destination[:5]) == b"\xA1\xA2\xA3\x5A\xFF"


@pytest.mark.parametrize("make", [
    lambda b: list(b), lambda b: tuple(b), lambda b: iter(list(b)), lambda b: bytearray(b),
    lambda b: array.array("B", b), lambda b: memoryview(b), lambda b: (x for x in b),
])
def test_any_iterable_of_byte_values_sends_those_bytes(start_board, make):
    lib = start_board()
    assert lib.OPEN_UART_COM(0, 9600).ok
    assert lib.SEND_UART_COM(0, make(b"ABC")).ok
    assert tuple(lib.RECEIVE_UART_COM(0)) == (0, b"ABC")
    assert lib.CLOSE_UART_COM(0).ok


def test_numpy_arrays_give_their_values_or_are_refused(start_board):
    numpy = pytest.importorskip("numpy")
    lib = start_board()
    assert lib.OPEN_UART_COM(0, 9600).ok
    with pytest.raises(TypeError, match="8-byte items"):
        lib.SEND_UART_COM(0, numpy.array([65, 66, 67]))
    assert lib.SEND_UART_COM(0, numpy.array([65, 66, 67], dtype=numpy.uint8)).ok
    assert tuple(lib.RECEIVE_UART_COM(0)) == (0, b"ABC")
    with pytest.raises(TypeError):
        lib.WRITE_EEPROM(0, numpy.array([16, 4, 1, 2, 3, 4]))
    assert lib.WRITE_EEPROM(0, numpy.array([16, 4, 1, 2, 3, 4], dtype=numpy.uint8).tolist()).ok


def test_card_kind_is_the_process_one_for_every_object(start_board, lib):
    start_board(STEADY + "rolling_chunk = 100", "USB")
    other = kalvesta.Kalvesta()
    assert other.card == lib.card == kalvesta.Card(usb=True)
    for _ in range(3):
        other.START_ROLLING(0, 1, 0, 0, 0)
        assert [len(c) for c in other.ROLLING_RESULTATS(0, 1).samples] == [100]


def test_serial_loopback_is_copied_out_of_the_library(start_board):
    lib = start_board()
    assert lib.OPEN_UART_COM(0, 9600).ok
    assert lib.SEND_UART_COM(0, b"ping\0pong").ok
    code, reply = lib.RECEIVE_UART_COM(0)
    assert (code, reply) == (0, b"ping\0pong")
    assert lib.CLOSE_UART_COM(0).ok
    assert reply == b"ping\0pong"   # still whole after the library released its buffer


def test_driver_count_and_answers_without_a_board(lib):
    assert tuple(lib.IS_BOOT_DOWNLOADABLE()) == (1, None)
    assert lib.IS_APPLI_DOWNLOADABLE().ok and lib.DOWNLOAD_APPLI().ok


def _numpy():
    return pytest.importorskip("numpy")


# Every form a text may come in, each giving the bytes of "USB".
TEXT_FORMS = {
    "str": lambda: "USB",
    "bytes": lambda: b"USB",
    "bytearray": lambda: bytearray(b"USB"),
    "memoryview": lambda: memoryview(b"USB"),
    "list of ints": lambda: [85, 83, 66],
    "array": lambda: array.array("B", b"USB"),
    "C string buffer": lambda: ctypes.create_string_buffer(b"USB"),
    "numpy uint8 array": lambda: _numpy().frombuffer(b"USB", dtype=_numpy().uint8),
    "numpy bytes array": lambda: _numpy().frombuffer(b"USB", dtype="S1"),
    "numpy integer list": lambda: [_numpy().uint8(85), _numpy().int64(83), _numpy().int32(66)],
}


@pytest.mark.parametrize("form", TEXT_FORMS.values(), ids=TEXT_FORMS.keys())
def test_the_card_kind_is_that_of_the_bytes_sent(start_board, form):
    lib = start_board(STEADY + "rolling_chunk = 100", "USB")
    assert lib.APPLI_START(0, "ISA").ok and lib.card == kalvesta.Card()
    assert lib.APPLI_START(0, form()).ok
    assert lib.card == kalvesta.Card(usb=True)
    lib.START_ROLLING_V1V2(0, 0, 0, 0, 0, 0)
    assert [len(c) for c in lib.ROLLING_RESULTATS_V1V2(0).samples] == [100, 100]


def test_numpy_integer_scalars_are_ints(start_board):
    numpy = _numpy()
    lib = start_board(STEADY)
    assert lib.VOLTMETRE_START(numpy.uint32(0), numpy.int64(1), numpy.int32(1), 0, 0, 0, 0).ok
    code, words = lib.VOLTMETRE_RESULTATS(0, numpy.int8(1))
    assert (code, words[0], words[5]) == (0, 1500000, 1)
    with pytest.raises(OverflowError):
        lib.VOLTMETRE_RESULTATS(0, numpy.int64(2**31))


# Objects the binding cannot send: each is refused with TypeError, before any call.
UNSENDABLE = {
    "float": lambda: 1.0,
    "object": object,
    "numpy float": lambda: _numpy().float64(1),
    "numpy bool": lambda: _numpy().bool_(True),
    "2-D array": lambda: _numpy().zeros((2, 2), dtype=_numpy().uint8),
    "strided char buffer": lambda: memoryview(ctypes.create_string_buffer(b"ABCD"))[::2],
    "list of str": lambda: ["U", "S", "B"],
}


@pytest.mark.parametrize("value", UNSENDABLE.values(), ids=UNSENDABLE.keys())
@pytest.mark.parametrize("call", [
    lambda lib, v: lib.APPLI_START(0, v),
    lambda lib, v: lib.SEND_UART_COM(0, v),
    lambda lib, v: lib.VOLTMETRE_RESULTATS(0, v),
], ids=["text", "bytes", "channel"])
def test_what_cannot_be_sent_is_a_type_error(lib, value, call):
    with pytest.raises(TypeError):
        call(lib, value())


def test_a_c_string_buffer_sends_its_bytes(start_board):
    lib = start_board()
    assert lib.OPEN_UART_COM(0, 9600).ok
    assert lib.SEND_UART_COM(0, ctypes.create_string_buffer(b"AB", 2)).ok
    assert tuple(lib.RECEIVE_UART_COM(0)) == (0, b"AB")
    assert lib.CLOSE_UART_COM(0).ok


def test_the_board_says_once_when_started_as_another_card(start_board, capfd):
    lib = start_board(STEADY)   # an ISA board, started as ISA
    assert "kalvesta-sim" not in capfd.readouterr().err
    assert lib.APPLI_START(0, "USB_JOV").ok
    for _ in range(2):
        assert lib.APPLI_START(0, memoryview(b"USB")).ok
    err = capfd.readouterr().err
    assert err.count("kalvesta-sim: started as a USB_JOV card, but this board answers as ISA") == 1, err
    assert err.count("kalvesta-sim: started as a USB card, but this board answers as ISA") == 1, err


def test_the_boards_numbers_read_the_same_in_a_decimal_comma_locale(start_board):
    import locale
    saved = locale.setlocale(locale.LC_ALL)
    try:
        try:
            locale.setlocale(locale.LC_ALL, "de_DE.UTF-8")
        except locale.Error:
            pytest.fail("no de_DE.UTF-8 locale here: scripts/setup makes it")
        assert locale.localeconv()["decimal_point"] == ","
        lib = start_board("ch1.dc = 1.5\nch1.amplitude = 0\nch1.noise = 0\n")
        assert lib.VOLTMETRE_START(0, 1, 1, 0, 0, 0, 0).ok
        assert lib.VOLTMETRE_RESULTATS(0, 1).value[0] == 1500000
    finally:
        locale.setlocale(locale.LC_ALL, saved)
