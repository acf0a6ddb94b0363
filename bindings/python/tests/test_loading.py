"""Finding the library: an explicit path, $KALVESTA_LIBRARY, or the loader's search."""
import os
import subprocess
import sys

import pytest

import kalvesta


@pytest.fixture(autouse=True)
def no_environment_path(monkeypatch):
    monkeypatch.delenv(kalvesta.ENVIRONMENT_VARIABLE, raising=False)


def test_an_explicit_path_is_loaded_and_named(library_path):
    lib = kalvesta.Kalvesta(library_path)
    assert library_path in lib.loaded_from


def test_the_environment_variable_is_loaded_and_named(library_path, monkeypatch):
    monkeypatch.setenv(kalvesta.ENVIRONMENT_VARIABLE, library_path)
    assert kalvesta.ENVIRONMENT_VARIABLE in kalvesta.Kalvesta().loaded_from


def test_without_either_the_loader_search_finds_it():
    assert "loader search" in kalvesta.Kalvesta().loaded_from


@pytest.mark.parametrize("how", ["explicit", "environment"])
def test_a_named_file_that_does_not_load_is_the_only_attempt(how, tmp_path, monkeypatch):
    missing = str(tmp_path / "libnothing.so")
    if how == "environment":
        monkeypatch.setenv(kalvesta.ENVIRONMENT_VARIABLE, missing)
    with pytest.raises(kalvesta.LibraryNotFound) as caught:
        kalvesta.Kalvesta(missing if how == "explicit" else None)
    # A named file that fails must not be replaced by another library found elsewhere.
    assert len(caught.value.attempts) == 1
    assert missing in str(caught.value)
    assert kalvesta.ENVIRONMENT_VARIABLE in str(caught.value)


def test_a_failed_search_names_every_file_name_it_tried():
    # A process of its own: the loader reads LD_LIBRARY_PATH once, at start.
    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", kalvesta.ENVIRONMENT_VARIABLE)}
    done = subprocess.run([sys.executable, "-c", "import kalvesta; kalvesta.Kalvesta()"],
                          env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode != 0
    assert "LibraryNotFound" in done.stderr
    assert "loader search for 'libkalvesta.so'" in done.stderr
    assert "loader search for 'libkalvesta.so.3'" in done.stderr


def test_a_file_without_the_exports_is_refused_with_their_names():
    # The virtual board's driver library loads, but it is not Kalvesta.
    with pytest.raises(kalvesta.IncompleteLibrary) as caught:
        kalvesta.Kalvesta(os.path.join(os.environ["LD_LIBRARY_PATH"].split(":")[0], "libtarvion.so"))
    assert "103 export(s)" in str(caught.value)
    assert "_VOLTMETRE_START" in str(caught.value)


def test_a_missing_driver_is_named_with_where_it_was_looked_for(library_path):
    # The library itself is there (named by its path); the loader finds no driver for it.
    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", kalvesta.ENVIRONMENT_VARIABLE)}
    done = subprocess.run([sys.executable, "-c", f"import kalvesta; kalvesta.Kalvesta({library_path!r})"],
                          env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode != 0
    assert "not the board driver libtarvion.so" in done.stderr
    assert "LD_LIBRARY_PATH (not set)" in done.stderr
    # The library's path is not what is wrong, so the host is not sent to change it.
    assert kalvesta.ENVIRONMENT_VARIABLE not in done.stderr.splitlines()[-1]
