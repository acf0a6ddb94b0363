"""The remote tests' scratch directory and the small helpers for the files in it."""
import os
import shutil
import tempfile


def windows_path(path):
    """A Linux path as a Windows program under Wine names it (Wine's Z: drive is /)."""
    return "Z:" + path.replace("/", "\\")


class ScratchFiles:
    """For a unittest.TestCase: a directory of its own, removed when the test ends, and its files
    by name relative to it."""

    def make_scratch(self, prefix):
        self.dir = tempfile.mkdtemp(prefix=prefix)
        # Cleanups run also when setUp fails half-way, which tearDown does not.
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w", newline="\n") as f:
            f.write(text)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()
