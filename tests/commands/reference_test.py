#!/usr/bin/env python3
"""The API references as the build made them (build/<tree>/reference): every export of the
table has its entry in the C reference with its ordinal and command, every constant and
record of kalvesta.h its entry; every public module of the package kalvesta has its page in
the Python reference and every name `import kalvesta` offers its entry; no page links to a
file that is not there.

usage: reference_test.py SOURCE_DIR REFERENCE_DIR
"""
import html
import pkgutil
import re
import sys
import unittest
from pathlib import Path

SOURCE = Path()
REFERENCE = Path()


def pages(directory):
    return {path: path.read_text(encoding="utf-8") for path in directory.rglob("*.html")}


def anchors(texts):
    return {anchor for text in texts for anchor in re.findall(r'id="([^"]+)"', text)}


def table_rows():
    lines = [line.split("\t") for line in (SOURCE / "src" / "exports.tsv").read_text(encoding="utf-8").splitlines()
             if line and not line.startswith("#")]
    header, rows = lines[0], lines[1:]
    return [dict(zip(header, row)) for row in rows]


class CReference(unittest.TestCase):
    def setUp(self):
        self.pages = pages(REFERENCE / "c" / "html")

    def test_every_export_has_its_entry_with_its_ordinal_and_command(self):
        entries = {}
        for text in self.pages.values():
            # An entry runs from its anchor to the next one.
            for name, body in re.findall(r'id="c\.(_[A-Z0-9_]+)"(.*?)(?=id="c\._|</body>)', text, re.S):
                entries[name] = re.sub(r"\s+", " ", html.unescape(re.sub(r"<[^>]+>", " ", body)))
        rows = table_rows()
        self.assertEqual(sorted(entries), [r["name"] for r in rows])
        for r in rows:
            with self.subTest(r["name"]):
                self.assertIn(f"Ordinal {r['ordinal']}", entries[r["name"]])
                if r["class"] != "-":
                    first_code = r["code"].split("/")[0]
                    self.assertIn(f"class {r['class']}, code {first_code}", entries[r["name"]])
                    self.assertIn(f"Timeout {r['timeout_ms']} ms", entries[r["name"]])
                self.assertIn(f"Success {', '.join(r['success'].split())}", entries[r["name"]])

    def test_every_constant_and_record_of_the_header_has_its_entry(self):
        header = (SOURCE / "include" / "kalvesta.h").read_text(encoding="utf-8")
        names = (re.findall(r"^#define (KALVESTA_\w+) \d+", header, re.M) + re.findall(r"(KALVESTA_\w+) = \d+", header)
                 + re.findall(r"typedef struct (\w+)", header))
        self.assertGreater(len(names), 30)
        missing = {f"c.{name}" for name in names} - anchors(self.pages.values())
        self.assertEqual(missing, set())


class PythonReference(unittest.TestCase):
    def setUp(self):
        self.pages = pages(REFERENCE / "python" / "html")

    def test_every_public_module_has_its_page(self):
        package = SOURCE / "bindings" / "python" / "kalvesta"
        modules = [m.name for m in pkgutil.iter_modules([str(package)]) if not m.name.startswith("_")]
        self.assertIn("sigrok", modules)
        for name in ["kalvesta"] + [f"kalvesta.{m}" for m in modules]:
            with self.subTest(name):
                page = REFERENCE / "python" / "html" / "api" / f"{name}.html"
                self.assertTrue(page.exists(), page)
                self.assertIn(f'id="module-{name}"', page.read_text(encoding="utf-8"))

    def test_every_name_the_package_offers_has_its_entry(self):
        sys.path.insert(0, str(SOURCE / "bindings" / "python"))
        import kalvesta
        found = anchors(self.pages.values())
        for name in kalvesta.__all__:
            value = getattr(kalvesta, name)
            if type(value) is type(kalvesta) or not (callable(value) or isinstance(value, type)):
                continue  # a module has its page; plain values are told in the module's text
            home = getattr(value, "__module__", "kalvesta")
            with self.subTest(name):
                self.assertTrue({f"kalvesta.{name}", f"{home}.{name}"} & found, f"{name} ({home})")


class Links(unittest.TestCase):
    def test_every_page_links_only_to_files_that_are_there(self):
        for part in ("c", "python"):
            for path, text in pages(REFERENCE / part / "html").items():
                for target in re.findall(r'(?:href|src)="([^"#?]+)', text):
                    if re.match(r"[a-z]+:", target):
                        continue
                    with self.subTest(page=str(path), target=target):
                        self.assertTrue((path.parent / target).exists())


def main():
    global SOURCE, REFERENCE
    SOURCE, REFERENCE = Path(sys.argv[1]), Path(sys.argv[2])
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case)
                               for case in (CReference, PythonReference, Links))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)


if __name__ == "__main__":
    main()
