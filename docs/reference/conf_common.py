"""Settings the two API references share (docs/reference/c and docs/reference/python).

CMake builds both into the build tree with warnings as errors (cmake/KalvestaReference.cmake)
and gives the version (-D release=...). The pages are plain static HTML: the search scripts
that Debian's libjs-sphinxdoc ships are linked to it by the packages rather than copied.
"""
project = "Kalvesta"
author = "Kalvesta developers"
copyright = "Kalvesta developers"
language = "en"
# Every reference must lead somewhere: a name that resolves to nothing is a warning, and a
# warning fails the build.
nitpicky = True
html_copy_source = False
html_show_sourcelink = False
# The same sources give the same pages.
html_last_updated_fmt = None
