"""Result codes: the IntEnum holds the library's own codes, as kalvesta.h gives them."""
import re

import pytest

from conftest import SOURCE_DIR
from kalvesta import Result, describe


def header_codes():
    text = (SOURCE_DIR / "include" / "kalvesta.h").read_text()
    block = re.search(r"enum \{\s*(KALVESTA_OK[^}]*)\}", text)[1]
    return {name: int(value) for name, value in re.findall(r"KALVESTA_(\w+) = (\d+)", block)}


def test_the_members_are_the_codes_of_the_header():
    assert {m.name: m.value for m in Result} == header_codes()


@pytest.mark.parametrize("code, expected", [
    (0, Result.OK), (250, Result.BAD_ARGUMENT), (253, Result.NULL_OR_COUNT), (254, Result.EXCHANGE_FAILED),
])
def test_a_library_code_becomes_its_member(code, expected):
    assert Result.of(code) is expected


@pytest.mark.parametrize("status", [1, 7, 44, 251, -1, 65535])
def test_a_board_status_passes_through_as_a_plain_int(status):
    result = Result.of(status)
    assert result == status and type(result) is int
    assert describe(status) == f"board status {status}"


def test_describe_names_a_library_code():
    assert describe(254) == "EXCHANGE_FAILED (254)"
