"""The binding's version: the version of the Kalvesta library it is made for (the test
bindings_version holds it to the library's)."""
__version__ = "3.1.1"
