"""The backends: each makes one kind of output from the table's rows.

A backend is a Backend: its name (the word on gen-exports.py's command line), a line that
says what it makes, where its output lives, and make(rows, context). A backend whose output
lives in the build tree (placement "build") returns the text of its one file, or several
files by their paths, which the driver writes only when they change; one whose output a user takes from the source tree
("source") returns {path: text}, which the driver checks (the default) or rewrites (--write).
A new backend is one module that calls register().
"""
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable


@dataclass
class Context:
    table: Path   # the export table
    header: Path  # include/kalvesta.h beside it
    target: Path  # the output file (build) or the file or folder to check or rewrite (source)


@dataclass
class Backend:
    name: str
    summary: str
    make: Callable
    placement: str = "build"
    usage: str = field(default="OUT")


BACKENDS = {}


def register(backend):
    if backend.name in BACKENDS:
        raise ValueError(f"two backends named {backend.name}")
    BACKENDS[backend.name] = backend
    return backend


def load_all():
    """Every backend: each module of this package registers its own when imported."""
    import importlib
    import pkgutil
    for module in sorted(m.name for m in pkgutil.iter_modules(__path__)):
        importlib.import_module(f"{__name__}.{module}")
    return BACKENDS
