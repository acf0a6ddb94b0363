"""Every row of the export table has a typed method whose signature follows its kinds."""
import ctypes
import inspect
import re

import array

import pytest

import kalvesta
from conftest import SOURCE_DIR

HOST_KINDS = {"board", "channel", "selector", "word", "uword", "text_in", "text_in_or_null", "bytes_in"}


def table_rows():
    lines = [l for l in (SOURCE_DIR / "src" / "exports.tsv").read_text().splitlines()
             if l.strip() and not l.startswith("#")]
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[1:]]


TABLE = table_rows()


def test_one_row_per_export_of_the_table():
    assert len(kalvesta.ROWS) == len(TABLE) == 103
    assert sorted(kalvesta.ROWS) == sorted(row["name"] for row in TABLE)


@pytest.mark.parametrize("row", TABLE, ids=lambda row: row["name"])
def test_the_method_takes_the_host_kinds_of_its_row(row):
    method = getattr(kalvesta.Kalvesta, row["name"][1:])
    kinds = [] if row["args"] == "-" else [a.split(":")[0] for a in row["args"].split()]
    parameters = list(inspect.signature(method).parameters)[1:]
    assert len(parameters) == len([k for k in kinds if k in HOST_KINDS])
    assert [a.kind for a in kalvesta.ROWS[row["name"]].args] == kinds
    assert kalvesta.ROWS[row["name"]].success == tuple(int(c) for c in row["success"].split())


# kalvesta.h's parameter types, as ctypes spells them.
C_TYPES = {
    "uint32_t": ctypes.c_uint32,
    "int32_t": ctypes.c_int32,
    "const char*": ctypes.c_char_p,
    "char*": ctypes.POINTER(ctypes.c_char),
    "uint8_t*": ctypes.POINTER(ctypes.c_uint8),
    "const uint8_t*": ctypes.POINTER(ctypes.c_uint8),
    "int32_t*": ctypes.POINTER(ctypes.c_int32),
    "uint32_t*": ctypes.POINTER(ctypes.c_uint32),
    "uint8_t**": ctypes.POINTER(ctypes.POINTER(ctypes.c_uint8)),
    "KalvestaBlockRecord*": ctypes.POINTER(kalvesta.KalvestaBlockRecord),
    "KalvestaDataRecord*": ctypes.POINTER(kalvesta.KalvestaDataRecord),
    "KalvestaRollRecord*": ctypes.POINTER(kalvesta.KalvestaRollRecord),
    "KalvestaRollRecordV1V2*": ctypes.POINTER(kalvesta.KalvestaRollRecordV1V2),
}


def c_type(parameter):
    """'const uint8_t* data' -> 'const uint8_t*'."""
    return re.sub(r"\s+\*", "*", re.sub(r"\s*\b\w+$", "", parameter.strip()))


def header_prototypes():
    """Each export's parameter types as kalvesta.h declares them."""
    text = re.sub(r"/\*.*?\*/", "", (SOURCE_DIR / "include" / "kalvesta.h").read_text(), flags=re.S)
    return {name: [] if params.strip() == "void" else [c_type(p) for p in params.split(",")]
            for name, params in re.findall(r"int32_t KALVESTA_CALL (_\w+)\(([^)]*)\);", text)}


PROTOTYPES = header_prototypes()


def test_the_header_declares_every_export():
    assert sorted(PROTOTYPES) == sorted(kalvesta.ROWS)


@pytest.mark.parametrize("name", sorted(kalvesta.ROWS))
def test_each_function_is_typed_as_the_header_declares_it(lib, name):
    function = lib._functions[name]
    assert function.restype is ctypes.c_int32
    assert function.argtypes == [C_TYPES[t] for t in PROTOTYPES[name]]


# Values the binding refuses before anything is called: ctypes would wrap or cut them.
@pytest.mark.parametrize("method, args, error", [
    ("VOLTMETRE_START", (0, 1, 2**31, 0, 0, 0, 0), OverflowError),
    ("VOLTMETRE_START", (0, 1, -(2**31) - 1, 0, 0, 0, 0), OverflowError),
    ("VOLTMETRE_START", (0, "1", 0, 0, 0, 0, 0), TypeError),
    ("VOLTMETRE_START", (0, 1, 1.5, 0, 0, 0, 0), TypeError),
    ("VOLTMETRE_START", (0, True, 0, 0, 0, 0, 0), TypeError),
    ("RESETBOARD", (-1,), OverflowError),
    ("RESETBOARD", (2**32,), OverflowError),
    ("SCOPE_RUN", (0, -1), OverflowError),
    ("WRITE_EEPROM_EXP", (0, b"\x01", 2**32), OverflowError),
    ("APPLI_START", (0, "US\0B"), ValueError),
    ("APPLI_START", (0, None), TypeError),
    ("APPLI_START", (0, "\u20ac"), UnicodeEncodeError),   # beyond Latin-1
    ("APPLI_START", (0, 3), TypeError),
    ("WRITE_EEPROM", (0, 5), TypeError),
    ("WRITE_EEPROM", (0, "text"), TypeError),
    ("SEND_UART_COM", (0, [1, 256]), ValueError),
    ("SEND_UART_COM", (0, (1, -1)), ValueError),
    ("SEND_UART_COM", (0, [1, 2.0]), TypeError),
    ("SEND_UART_COM", (0, [True]), TypeError),
    ("SEND_UART_COM", (0, array.array("H", [300, 2])), TypeError),   # wider items
    ("SEND_UART_COM", (0, array.array("i", [65])), TypeError),
    ("SEND_UART_COM", (0, array.array("b", [-1])), ValueError),
    ("WRITE_EEPROM", (0, iter([16, 1, 300])), ValueError),
])
def test_out_of_range_or_mistyped_values_are_refused(lib, method, args, error):
    with pytest.raises(error):
        getattr(lib, method)(*args)


def test_extreme_values_in_range_are_passed(lib):
    # No board is started: the call goes through to the library, which answers a code.
    assert isinstance(int(lib.VOLTMETRE_START(2**32 - 1, 1, 2**31 - 1, -(2**31), 0, 0, 0).code), int)
