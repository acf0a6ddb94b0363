"""Finding and loading the Kalvesta library.

The library is looked for, in this order: the path the host names, the path in the
environment variable KALVESTA_LIBRARY, then the loader's own search under the library's
usual file names. When none loads, the error lists every attempt and why it failed, so a
host sees at once which path or name to fix; when the library was found but its board
driver (libtarvion.so, Tarvion.dll) was not, it says so and where the driver was looked for.
"""
import ctypes
import ctypes.util
import os
import sys

ENVIRONMENT_VARIABLE = "KALVESTA_LIBRARY"
DRIVER = "Tarvion.dll" if sys.platform == "win32" else "libtarvion.so"


class LibraryNotFound(OSError):
    """No Kalvesta library could be loaded; `attempts` holds (what was tried, why it failed)."""

    def __init__(self, attempts, driver_missing=False):
        self.attempts = list(attempts)
        self.driver_missing = driver_missing
        lines = ["the Kalvesta library could not be loaded; tried:"]
        lines += [f"  {what}: {why}" for what, why in self.attempts]
        if driver_missing:
            lines.append(f"the library was found, but not the board driver {DRIVER} it needs; "
                         f"looked in {_driver_search()}. Install the driver, or name the virtual "
                         f"board's directory there to run against it")
        else:
            lines.append(f"name the library file explicitly, or set {ENVIRONMENT_VARIABLE} to its path")
        if sys.platform == "win32":
            lines.append("a Python of %d bits loads the %d-bit Kalvesta.dll (bindings/README.md lists its files)"
                         % ((64, 64) if sys.maxsize > 2**32 else (32, 32)))
        super().__init__("\n".join(lines))


def _usual_names():
    """The file names the loader's search is asked for on this platform."""
    if sys.platform == "win32":
        # Python's search on Windows covers the application's and the system's folders and
        # those added with os.add_dll_directory, not PATH or the current folder.
        return ["Kalvesta.dll"]
    if sys.platform == "darwin":
        return ["libkalvesta.dylib"]
    # The run-time name first: it is what the library package installs; libkalvesta.so comes
    # with the development files only.
    names = ["libkalvesta.so.3", "libkalvesta.so"]
    found = ctypes.util.find_library("kalvesta")
    if found and found not in names:
        names.append(found)
    return names


def _driver_search():
    """Where the loader looks for the driver of a library it found, in words."""
    if sys.platform == "win32":
        return "the program's directory, the system directories, the current directory and PATH"
    value = os.environ.get("LD_LIBRARY_PATH")
    setting = f"LD_LIBRARY_PATH={value}" if value else "LD_LIBRARY_PATH (not set)"
    return f"{setting}, the loader's cache and the system's library directories"


def _library_found_driver_missing(target, error):
    """Whether a failed load found the library file and missed the driver it imports."""
    if sys.platform != "win32":
        return f"{DRIVER}: cannot open shared object file" in error
    # Windows names only the module it was asked for: the library is there, so a
    # dependency, the driver, is what is missing.
    if "dependencies" not in error:
        return False
    located = target if os.path.dirname(target) else ctypes.util.find_library(target)
    return bool(located) and os.path.isfile(located)


def _candidates(path):
    if path is not None:
        yield f"explicit path {os.fspath(path)!r}", os.fspath(path)
        return
    from_environment = os.environ.get(ENVIRONMENT_VARIABLE)
    if from_environment:
        yield f"{ENVIRONMENT_VARIABLE}={from_environment!r}", from_environment
        return
    for name in _usual_names():
        yield f"loader search for {name!r}", name


def load(path=None):
    """The loaded library as a ctypes.CDLL (cdecl on every platform).

    An explicit path, or the environment variable when set, is the only attempt: a host
    that names a file does not want another library found behind its back.
    """
    attempts = []
    driver_missing = False
    for what, target in _candidates(path):
        try:
            return ctypes.CDLL(target), what
        except OSError as error:
            reason = str(error) or type(error).__name__
            attempts.append((what, reason))
            driver_missing = driver_missing or _library_found_driver_missing(target, reason)
    raise LibraryNotFound(attempts, driver_missing)
