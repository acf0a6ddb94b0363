"""The Python API reference: the package kalvesta (bindings/python) as its docstrings say,
every public module found and documented by autodoc, so that a new module appears by itself.
CMake builds it in the build tree, where autosummary writes a page a module."""
import os
import re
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
# Annotations that name the standard library's and numpy's types, which no page here documents.
nitpick_ignore_regex = [(r"py:class", r"(os|typing|collections\.abc|pathlib|enum|ctypes|numpy)\..*")]

# The docstrings are plain text, as help() shows them; read as reStructuredText they need
# three conventions of theirs said:
# - an indented block after a blank line is an example, shown as it stands (a literal block);
# - "name: text" at the start of a line, its hanging lines indented (or none), tells of a
#   parameter or an attribute (a field);
# - any other indented line goes on the line before it.
_FIELD = re.compile(r"([A-Za-z_][\w.]*|\*{1,2}\w+|\$\w+): \S")


def _plain_text(app, what, name, obj, options, lines):
    text, literal, field = [], False, False
    for i, line in enumerate(lines):
        if not line.strip():
            text.append(line)
            continue
        if not line.startswith(" "):
            literal = False
            # A field's own lines are indented; "Raises: ..." wrapped at the margin is prose.
            following = lines[i + 1] if i + 1 < len(lines) else ""
            field = bool(_FIELD.match(line)) and (not following.strip() or following.startswith(" ")
                                                  or bool(_FIELD.match(following)))
            # "board: the handle" is the field ":board: the handle".
            text.append(":" + line if field else line)
            continue
        if literal:
            text.append(line)
        elif not lines[i - 1].strip():
            if not (len(text) > 1 and text[-2].rstrip().endswith("::")):
                text += ["::", ""]
            literal = True
            text.append(line)
        elif field:
            text.append("   " + line.strip())
        else:
            text[-1] += " " + line.strip()
    lines[:] = text


# Each object is documented once: what `import kalvesta` offers (its __all__) on the package's
# page, whatever else a public module defines on that module's page.
_documented = {}


def _public(module):
    return not any(part.startswith("_") for part in module.split("."))


def _page_of(obj, package):
    top = sys.modules.get(package)
    if top is not None and any(getattr(top, name, None) is obj for name in getattr(top, "__all__", ())):
        return package
    home = getattr(obj, "__module__", None)
    return home if isinstance(home, str) and _public(home) else None


def _note_module(app, what, name, obj, options, lines):
    if what == "module":
        _documented["module"] = name
    _plain_text(app, what, name, obj, options, lines)


def _skip_member(app, what, name, obj, skip, options):
    module = _documented.get("module")
    if what != "module" or not module:
        return None
    page = _page_of(obj, module.split(".")[0])
    return True if page is not None and page != module else None


def setup(app):
    app.connect("autodoc-process-docstring", _note_module)
    app.connect("autodoc-skip-member", _skip_member)
