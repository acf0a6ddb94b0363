"""Finding and loading the Kalvesta library.

The library is looked for, in this order: the path the host names, the path in the
environment variable KALVESTA_LIBRARY, then the loader's own search under the library's
usual file names. When none loads, the error lists every attempt and why it failed, so a
host sees at once which path or name to fix.
"""
import ctypes
import ctypes.util
import os
import sys

ENVIRONMENT_VARIABLE = "KALVESTA_LIBRARY"


class LibraryNotFound(OSError):
    """No Kalvesta library could be loaded; `attempts` holds (what was tried, why it failed)."""

    def __init__(self, attempts):
        self.attempts = list(attempts)
        lines = ["the Kalvesta library could not be loaded; tried:"]
        lines += [f"  {what}: {why}" for what, why in self.attempts]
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
    names = ["libkalvesta.so", "libkalvesta.so.3"]
    found = ctypes.util.find_library("kalvesta")
    if found and found not in names:
        names.append(found)
    return names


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
    for what, target in _candidates(path):
        try:
            return ctypes.CDLL(target), what
        except OSError as error:
            attempts.append((what, str(error) or type(error).__name__))
    raise LibraryNotFound(attempts)
