#!/usr/bin/env python3
"""Adding an export of an existing kind is one row of the export table and its prototype in
kalvesta.h: in a scratch copy of the table and the header, one new command row is added, the
generator run, and only what the table feeds is rebuilt (the family's file, kalvesta-cli's
table and help) from the objects of this build tree. The new export must then be in the
library's symbols, in `kalvesta-cli list` and `help`, in both bindings, in the C API
reference and in the host guide's table, with nothing else written by hand.

usage: new_export_test.py SOURCE_DIR BUILD_DIR
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

NAME = "_ZERO_RELATIF_V2"
# Last in the ASCII order of the names, so that every other ordinal stays as it is.
ROW = "\t".join([NAME, "104", "multimeter", "1", "121/122", "5000", "8", "board channel word word", "0", "-", "-",
                 "long", "write_command", "-", "board voie p1 p2",
                 "- | channel, 1 or 2 (250 otherwise, nothing sent) | parameter words, sent unchanged"
                 " | parameter words, sent unchanged", "-"])
PROTOTYPE = f"int32_t KALVESTA_CALL {NAME}(uint32_t board, int32_t voie, int32_t p1, int32_t p2);"
AFTER = "int32_t KALVESTA_CALL _THERMOCOUPLE_RESULTATS_V2("  # the multimeter section of the header

SOURCE, BUILD = (Path(a).resolve() for a in sys.argv[1:3])
SCRATCH = BUILD / "new-export"


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, command))} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def generate(backend, target, *more):
    run([sys.executable, SOURCE / "scripts/gen-exports.py", SCRATCH / "src/exports.tsv", backend, target, *more])


def compile_as_the_build(source, output, instead=None):
    """source (or instead, in its place) compiled as this build tree compiles source, but
    against the scratch header and list."""
    entries = json.loads((BUILD / "compile_commands.json").read_text())
    entry = next(e for e in entries if Path(e["file"]).resolve() == Path(source).resolve())
    words = shlex.split(entry["command"])
    words = [w.replace(f"-I{SOURCE}/include", f"-I{SCRATCH}/include")
              .replace(f"-I{BUILD}/generated/include", f"-I{SCRATCH}/generated/include") for w in words]
    at = words.index("-o")
    words[at + 1] = str(output)
    words[-1] = str(Path(instead or source).resolve())
    run(words, cwd=entry["directory"])


def link_as_the_build(target, replaced, output, extra_first=()):
    """The build's link command of target with some objects replaced, written elsewhere."""
    line = run(["ninja", "-C", BUILD, "-t", "commands", target]).strip().splitlines()[-1]
    words = shlex.split(line.strip(": &").replace(" && :", ""))
    words = [replaced.get(w, w) for w in words]
    at = words.index("-o")
    words[at + 1] = str(output)
    # Before the archives, whose members of the same names are then not taken.
    first_archive = next((i for i, w in enumerate(words) if w.endswith(".a")), len(words))
    words[first_archive:first_archive] = [str(x) for x in extra_first]
    run(words, cwd=BUILD)


def scratch_tree(row=ROW, prototype=PROTOTYPE):
    shutil.rmtree(SCRATCH, ignore_errors=True)
    dotnet = [str(f.relative_to(SOURCE)) for f in sorted((SOURCE / "bindings/dotnet").glob("*.cs"))]
    for part in ("src/exports.tsv", "include/kalvesta.h", "docs/host-guide.md", "bindings/python/kalvesta", *dotnet):
        target = SCRATCH / part
        target.parent.mkdir(parents=True, exist_ok=True)
        (shutil.copytree if (SOURCE / part).is_dir() else shutil.copy)(SOURCE / part, target)
    table = SCRATCH / "src/exports.tsv"
    table.write_text(table.read_text() + row + "\n")
    header = SCRATCH / "include/kalvesta.h"
    lines = header.read_text().splitlines(True)
    at = next(i for i, line in enumerate(lines) if line.startswith(AFTER))
    header.write_text("".join(lines[:at + 1] + [prototype + "\n" if prototype else ""] + lines[at + 1:]))


class OneRowMakesAnExport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        scratch_tree()
        generated = SCRATCH / "generated"
        for backend, target in (("xmacro", "include/kalvesta_exports.def"), ("map", "kalvesta.map"),
                                ("cli-help", "cli_help.cpp"), ("header-check", "header_check.cpp")):
            generate(backend, generated / target)
        # The header's declaration agrees with the row: the generator checks the names and
        # meanings, the compiler the types.
        run([os.environ.get("CXX", "c++"), "-std=c++20", "-fsyntax-only", f"-I{SCRATCH}/include",
             generated / "header_check.cpp"])
        generate("bindings", SCRATCH, "--write")
        generate("guide", SCRATCH / "docs/host-guide.md", "--write")
        generate("reference", SCRATCH / "reference/src")

        family = SOURCE / "src/commands/measurement/multimeter.cpp"
        compile_as_the_build(family, SCRATCH / "multimeter.o")
        cls.library = SCRATCH / "libkalvesta.so"
        link_as_the_build("lib/" + os.path.basename(os.path.realpath(BUILD / "lib/libkalvesta.so")),
                          {"CMakeFiles/kalvesta_core.dir/src/commands/measurement/multimeter.cpp.o":
                           str(SCRATCH / "multimeter.o"),
                           f"-Wl,--version-script={BUILD}/generated/kalvesta.map":
                           f"-Wl,--version-script={generated}/kalvesta.map"}, cls.library)

        compile_as_the_build(SOURCE / "hosts/exports_table.cpp", SCRATCH / "exports_table.o")
        compile_as_the_build(BUILD / "generated/cli_help.cpp", SCRATCH / "cli_help.o", generated / "cli_help.cpp")
        cls.cli = SCRATCH / "kalvesta-cli"
        link_as_the_build("bin/kalvesta-cli", {}, cls.cli, [SCRATCH / "exports_table.o", SCRATCH / "cli_help.o"])

    def test_the_library_exports_it_beside_the_others(self):
        symbols = run(["nm", "-D", "--defined-only", self.library]).split()
        exported = {s for s in symbols if re.fullmatch(r"_[A-Z0-9_]+", s)}
        self.assertIn(NAME, exported)
        self.assertEqual(len(exported), 104)

    def test_the_cli_lists_it_and_tells_its_parameters(self):
        self.assertIn(f"{NAME} CHANNEL WORD WORD\n", run([self.cli, "list"]))
        helped = run([self.cli, "help", NAME])
        self.assertIn("  voie: typed as CHANNEL; channel, 1 or 2 (250 otherwise, nothing sent)\n", helped)

    def test_the_bindings_declare_it_with_its_parameters(self):
        python = (SCRATCH / "bindings/python/kalvesta/_exports.py").read_text()
        self.assertIn(f"    def {NAME[1:]}(self, board: int, channel: int, p1: int, p2: int) -> Outcome:", python)
        self.assertIn("channel: voie in kalvesta.h: channel, 1 or 2", python)
        dotnet = (SCRATCH / "bindings/dotnet/Kalvesta.cs").read_text()
        self.assertIn(f"public static int {NAME[1:]}(uint board, int channel, int p1, int p2)", dotnet)
        self.assertIn(f'EntryPoint = "{NAME}"', dotnet)
        mcs = shutil.which("mcs")
        if mcs:  # the .NET binding still compiles, its documentation whole, with the new method
            run([mcs, "-nologo", "-warnaserror", "-target:library", "-r:System.Json",
                 f"-doc:{SCRATCH / 'Kalvesta.xml'}", f"-out:{SCRATCH / 'Kalvesta.dll'}",
                 *sorted((SCRATCH / "bindings/dotnet").glob("*.cs"))])
            self.assertIn(f'<param name="channel">voie in kalvesta.h: channel, 1 or 2',
                          (SCRATCH / "Kalvesta.xml").read_text())

    def test_the_api_reference_documents_it(self):
        page = (SCRATCH / "reference/src/exports/multimeter.rst").read_text()
        self.assertIn(f".. c:function:: int32_t {NAME}(uint32_t board, int32_t voie, int32_t p1, int32_t p2)", page)
        self.assertIn("   :param voie: channel, 1 or 2 (250 otherwise, nothing sent)", page)
        sphinx = shutil.which("sphinx-build")
        if sphinx:  # and Sphinx makes its page, every reference resolved, as the build does
            shutil.copy(SOURCE / "docs/reference/c/index.rst", SCRATCH / "reference/src/index.rst")
            run([sphinx, "-q", "-E", "-n", "-W", "-b", "html", "-D", "release=0", "-D", "version=0",
                 "-c", SOURCE / "docs/reference/c", "-d", SCRATCH / "reference/doctrees", SCRATCH / "reference/src",
                 SCRATCH / "reference/html"])
            self.assertIn(NAME, (SCRATCH / "reference/html/exports/multimeter.html").read_text())

    def test_the_guide_lists_it(self):
        guide = (SCRATCH / "docs/host-guide.md").read_text()
        self.assertIn(f"| `{NAME}` | 104 | `board`, `channel`, `word`, `word` | 1 | 121/122 | 5000 | - | 0 |", guide)


class ARowAndAPrototypeThatDisagreeStopTheBuild(unittest.TestCase):
    """What the generator says, at configure time, of a new row that does not fit."""

    CASES = [
        ("no prototype", ROW, None, f"{NAME}: kalvesta.h does not declare it"),
        ("another parameter name", ROW, PROTOTYPE.replace("voie", "channel"), "kalvesta.h names the parameters"),
        ("another meaning", ROW.replace("(250 otherwise, nothing sent)", "(anything else: 250)"), PROTOTYPE,
         "kalvesta.h says"),
        ("a meaning short", ROW.replace(" | parameter words, sent unchanged\t", "\t"), PROTOTYPE,
         "one parameter name and one meaning"),
        ("an unknown reader", ROW.replace("write_command", "write_twice"), PROTOTYPE, "unknown reader 'write_twice'"),
        ("words beyond the data size", ROW.replace("\t8\tboard", "\t4\tboard"), PROTOTYPE,
         "the data size holds the parameter words"),
    ]

    def test_each_case_names_what_is_wrong(self):
        for case, row, prototype, said in self.CASES:
            with self.subTest(case):
                scratch_tree(row, prototype)
                done = subprocess.run([sys.executable, SOURCE / "scripts/gen-exports.py", SCRATCH / "src/exports.tsv",
                                       "header-check", SCRATCH / "header_check.cpp"], capture_output=True, text=True)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(said, done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
