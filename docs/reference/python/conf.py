"""The Python API reference: the package kalvesta (bindings/python) as its docstrings say,
every public module found and documented by autodoc, so that a new module appears by itself.
CMake builds it in the build tree, where autosummary writes a page a module."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "bindings", "python"))
from conf_common import *  # noqa: E402,F401,F403

project = "Kalvesta Python API"
html_title = "Kalvesta Python API reference"
extensions = ["sphinx.ext.autodoc", "sphinx.ext.autosummary"]
templates_path = [os.path.join(HERE, "_templates")]
autosummary_generate = True
autodoc_member_order = "bysource"

# The package page documents what `import kalvesta` offers (its __all__); what a public module
# defines is documented on that module's own page, once.
_documented = {}


def _note_module(app, what, name, obj, options, lines):
    if what == "module":
        _documented["module"] = name


def _skip_member(app, what, name, obj, skip, options):
    package = _documented.get("module")
    home = getattr(obj, "__module__", None) or ""
    if what == "module" and package and "." not in package and home.startswith(package + "."):
        public = not any(part.startswith("_") for part in home.split(".")[1:])
        if public:
            return True
    return None


def setup(app):
    app.connect("autodoc-process-docstring", _note_module)
    app.connect("autodoc-skip-member", _skip_member)
