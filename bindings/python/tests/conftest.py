"""Fixtures: the library as the loader finds it, and the virtual board started afresh for a test.

The ctest sets LD_LIBRARY_PATH (virtual board first), PYTHONPATH (the binding) and
KALVESTA_TEST_LIBRARY (the library file, for the tests that name it explicitly).
"""
import os
import pathlib

import pytest

import kalvesta

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[3]


@pytest.fixture(scope="session")
def library_path():
    path = os.environ.get("KALVESTA_TEST_LIBRARY")
    if not path:
        pytest.fail("KALVESTA_TEST_LIBRARY is not set: run these tests through ctest")
    return path


@pytest.fixture(scope="session")
def lib():
    return kalvesta.Kalvesta()


@pytest.fixture
def start_board(lib, tmp_path, monkeypatch):
    """start_board(config="", card="ISA"): the board started on a virtual board so configured.

    The configuration's card kind and the kind given to APPLI_START are the same. The board
    is closed and the drivers cleaned up after the test.
    """
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("KALVESTA_SIM_CONFIG", str(tmp_path / "sim.ini"))
    monkeypatch.setenv("KALVESTA_SIM_EEPROM", str(tmp_path / "eeprom.bin"))
    monkeypatch.delenv(kalvesta.ENVIRONMENT_VARIABLE, raising=False)
    started = []

    def start(config="", card="ISA"):
        (tmp_path / "sim.ini").write_text(f"card = {card}\n{config}\n")
        code, drivers = lib.WAITBOARDINIT(0, 0)
        assert (code, drivers) == (kalvesta.Result.OK, 1)
        assert lib.APPLI_START(0, card).code == kalvesta.Result.OK
        started.append(True)
        return lib

    yield start
    if started:
        lib.CLOSEBOARD()
        lib.CLEANUPMEAS()
