"""The binding's reader of board descriptions: the hosts' case table, and the binding's use of
the virtual board's own description."""
import json
import pathlib

import pytest

import kalvesta
from kalvesta import board

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[3]
CASES = json.loads((SOURCE_DIR / "hosts" / "board_description_cases.json").read_text(encoding="utf-8"))


def description(name):
    if name is None:
        return None
    given = CASES["descriptions"][name]
    if isinstance(given, str):
        return board.BoardDescription.read(SOURCE_DIR / given)
    return board.BoardDescription.parse(json.dumps(given), name)


def close(expected, got):
    if expected is None:
        return got is None
    return got is not None and abs(got - expected) <= 1e-9 * max(1.0, abs(expected))


@pytest.mark.parametrize("case", CASES["records"], ids=lambda c: c["name"])
def test_record_case(case):
    meaning = board.record_meaning(description(case["description"]), case["family"], case["card"], case["header"])
    expect = case["expect"]
    assert [board.shown_samples(meaning, n) for n in case["delivered"]] == expect["samples"]
    assert close(expect["period_s"], meaning.period_s), meaning
    assert close(expect["first_sample_s"], meaning.first_sample_s), meaning
    assert meaning.read == expect["read"]
    assert [board.unit_label(u) for u in meaning.units] == expect["units"]


@pytest.mark.parametrize("case", CASES["results"], ids=lambda c: c["name"])
def test_result_case(case):
    values = board.result_meaning(description(case["description"]), case["export"], case["words"])
    assert [(v.name, v.unit.symbol if v.unit else None) for v in values] == \
        [(e["name"], e["symbol"]) for e in case["expect"]]
    assert all(close(e["value"], v.value) for v, e in zip(values, case["expect"]))
    assert [v.raw for v in values] == case["words"]


def test_board_names_and_refused_files():
    for case in CASES["board_names"]:
        assert board.board_name_of(case["text"]) == case["name"], case
    for case in CASES["refused"]:
        with pytest.raises(board.DescriptionError, match=r"^bad\.json: "):
            board.BoardDescription.parse(case["text"], "bad.json")
    with pytest.raises(board.DescriptionError, match="cannot be read"):
        board.BoardDescription.read("no-such-description.json")


SCOPE_100 = (1, 0, 100, 0, 0, 0)  # channel 1, the board's period, 100 samples


@pytest.mark.parametrize("named, samples, period", [(None, 100, 1e-4), ("none", 1000, None)])
def test_block_samples_are_those_the_header_announces(start_board, library_path, named, samples, period):
    start_board(card="USB")
    lib = kalvesta.Kalvesta(library_path, board_description=named)
    assert lib.APPLI_START(0, "USB").ok
    assert (lib.description is None) == (named == "none")
    assert lib.SCOPE_INIT_ACQUIS(0, *SCOPE_100).ok
    read = lib.SCOPE_RESULTATS(0, 1)
    assert read.ok and read.header[0] == 100
    assert [len(c) for c in read.samples] == [samples]
    assert [len(a) for a in read.arrays()] == [samples]
    assert read.meaning.period_s == (pytest.approx(period) if period else None)
    assert read.meaning.units == (None, None)  # three header words: the unit word is not among them


def test_result_words_through_the_virtual_boards_description(start_board, library_path):
    start_board("ch1.dc = 1.5\nch1.amplitude = 0\nch1.noise = 0")
    lib = kalvesta.Kalvesta(library_path)
    assert lib.APPLI_START(0, "ISA").ok
    assert lib.description is not None and lib.description.board == "TARVION-SIM"
    lib.VOLTMETRE_START(0, 1, 1, 0, 0, 0, 0)
    value = lib.VOLTMETRE_RESULTATS(0, 1).results[0]
    assert (value.name, value.unit.symbol, round(value.value, 6)) == ("voltage", "V", 1.5)


def test_a_named_file_that_is_no_description_is_refused(tmp_path):
    (tmp_path / "bad.json").write_text("{}")
    with pytest.raises(board.DescriptionError, match="bad.json"):
        kalvesta.Kalvesta(board_description=str(tmp_path / "bad.json"))
