"""The C API reference: include/kalvesta.h, each export as src/exports.tsv and the header
describe it. The pages of the exports, the result codes, sizes and records are made by
scripts/gen-exports.py (reference) into the source directory of the build tree, beside a
copy of index.rst."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from conf_common import *  # noqa: E402,F401,F403

project = "Kalvesta C API"
html_title = "Kalvesta C API reference"
# The fixed-width integer types come from <stdint.h>, which no page declares.
nitpick_ignore = [("c:identifier", name) for name in ("int16_t", "int32_t", "uint8_t", "uint32_t")]
