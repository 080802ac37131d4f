#!/usr/bin/env python3
"""Where the tests of each production file are.

A production file X.h / X.cpp of the source folder F (a top row of layering.txt) is tested by the
file named after it, XTest.cpp, anywhere under tests/F/ or tests/F_*/ (tests/shell_wx/ for
shell/). For every file without one, the table of tests/F/README.md names the test files that
exercise it, the most first: those whose compiled objects hold symbols of the classes and free
functions the file defines and whose own text uses those names (an object that compiles a batch
of test files holds the symbols of all of them). A file whose names no test object holds (a header
of constants) says so.

    scripts/test_map.py --build DIR           writes the tables from the test objects of DIR
    scripts/test_map.py --build DIR --check   exits 1, naming the folder and file, when a
                                              production file has neither a test of its name nor
                                              a row, or a row names a test file that is gone or no
                                              longer exercises the file, or none where some do

The check takes what the tree holds now: a new XTest.cpp, flat or in a subfolder, needs no row,
and a row left for a file that has since got one does no harm.
"""
import argparse
import concurrent.futures
import functools
import json
import re
import shlex
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent  # --root names another tree
sys.path.insert(0, str(ROOT / "cmake"))
from LayeringTable import Table, TableError  # noqa: E402

SOURCE_SUFFIXES = (".h", ".cpp")
# Folders of a test folder that hold no tests: rigs and doubles, and data.
NOT_TESTS = {"support", "fixtures", "corpus", "outputs"}
BEGIN = "<!-- test map: written by scripts/test_map.py -->"
END = "<!-- test map: end -->"


def top_folders():
    table = Table.read(ROOT / "layering.txt")
    return sorted(row for row in table.rows if "/" not in row and any(production_files(row)))


@functools.lru_cache(maxsize=None)
def production_files(folder):
    base = ROOT / folder
    if not base.is_dir():
        return []
    return sorted(p for p in base.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())


@functools.lru_cache(maxsize=None)
def test_folders(folder):
    tests = ROOT / "tests"
    return sorted(
        p for p in tests.iterdir() if p.is_dir() and (p.name == folder or p.name.startswith(f"{folder}_"))
    )


def test_files(suite):
    """The *Test.cpp files of one test program's folder, in subfolders too."""
    return sorted(
        p for p in suite.rglob("*Test.cpp") if not NOT_TESTS & set(p.relative_to(suite).parts[:-1])
    )


def rel(path):
    return path.relative_to(ROOT).as_posix()


class Component:
    """One production stem: X.h and/or X.cpp in one folder."""

    def __init__(self, stem_path):
        self.stem_path = stem_path  # ROOT/asm/kyv/KyvPass1 (no suffix)
        self.files = []

    @property
    def name(self):
        return self.stem_path.name

    @property
    def header(self):
        h = self.stem_path.with_suffix(".h")
        return h if h in self.files else None

    def key(self):
        """The row's name: the header, which stands for the .cpp beside it, else the .cpp."""
        return rel(self.files[0])


@functools.lru_cache(maxsize=None)
def components(folder):
    found = {}
    for path in production_files(folder):
        stem = path.with_suffix("")
        found.setdefault(stem, Component(stem)).files.append(path)
    for c in found.values():
        c.files.sort(key=lambda p: p.suffix != ".h")
    return sorted(found.values(), key=lambda c: c.stem_path)


def batch_sources(path):
    """The sources a unity build's batch file includes (absolute paths as written there)."""
    try:
        lines = Path(path).read_text().splitlines()
    except OSError:
        return []
    return [Path(line.split('"')[1]) for line in lines if line.startswith('#include "') and line.count('"') >= 2]


TOKEN = re.compile(r"[A-Za-z_]\w*")
# What a production file defines, found in its text: the classes, structures and unions it gives a
# body, and the functions it declares or defines outside a class (a line that starts at the margin).
CLASS = re.compile(r"^\s*(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Z]\w*)(?:\s+final)?\s*(?::[^;{]*)?\{", re.M)
FUNCTION = re.compile(r"^(?![\s/#}]|namespace\b|using\b|template\b|typedef\b|static_assert\b|return\b)"
                      r"[^;()=\n]*?\b(?:([A-Z]\w*)::)?([A-Z]\w*)\s*\(", re.M)
SHOWN = 3  # test files named in a row; the rest are counted


@functools.lru_cache(maxsize=None)
def tokens(path):
    try:
        return frozenset(TOKEN.findall(path.read_text(errors="replace")))
    except OSError:
        return frozenset()


def own_names(component):
    """The names a component defines that an object names its symbols by: its classes and its free
    functions (the owner class of a member defined in its .cpp counts as its class)."""
    names = set()
    for path in component.files:
        text = path.read_text(errors="replace")
        names.update(CLASS.findall(text))
        for owner, function in FUNCTION.findall(text):
            names.add(owner or function)
    names.discard("TEST")
    return names


def symbol_owner(symbol):
    """The class or free function a demangled symbol belongs to: the first name of its qualified
    name that starts with a capital ("qor::kyvbind::Module::Size() const" -> "Module"), template
    arguments and the words before a vtable or typeinfo left out; None for the library's names."""
    for prefix in ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ", "guard variable for ",
                   "non-virtual thunk to ", "virtual thunk to "):
        if symbol.startswith(prefix):
            symbol = symbol[len(prefix):]
    depth = 0
    plain = []
    for c in symbol:
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0:
            break
        elif depth == 0:
            plain.append(c)
    for part in "".join(plain).split("::"):
        part = part.strip()
        if part[:1].isupper():
            return part.split()[0]
    return None


class Objects:
    """The test programs' objects in a build tree: for each test file, the names its object's
    symbols belong to (symbol_owner), from `nm` over every object the compile commands name."""

    def __init__(self, build):
        self.build = build
        self.names = {}  # test file -> frozenset of owner names
        try:
            entries = json.loads((build / "compile_commands.json").read_text())
        except (OSError, ValueError) as error:
            raise OSError(f"cannot read the compile commands of {build}: {error}")
        work = []
        for entry in entries:
            source = (Path(entry["directory"]) / entry["file"]).resolve()
            inside = [source] if source.name.endswith(".cpp") else batch_sources(source)
            tests = [t.resolve() for t in inside if t.name.endswith("Test.cpp")]
            tests = [t for t in tests if ROOT / "tests" in t.parents]
            output = entry.get("output")
            if output is None:
                words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
                output = words[words.index("-o") + 1] if "-o" in words else None
            if tests and output:
                work.append((Path(entry["directory"]) / output, tests))
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for (obj, tests), owners in zip(work, pool.map(lambda w: self.owners(w[0]), work)):
                for test in tests:
                    self.names[test] = owners
        if not self.names:
            raise OSError(f"{build} holds no built test objects: build the tests first")

    @staticmethod
    def owners(obj):
        run = subprocess.run(["nm", "-C", "-g", "-j", "-p", str(obj)], capture_output=True, text=True, errors="replace")
        if run.returncode != 0:
            return frozenset()
        return frozenset(filter(None, (symbol_owner(line) for line in run.stdout.splitlines())))


class Map:
    def __init__(self, build):
        self.folders = top_folders()
        self.objects = Objects(build)
        self.all_tests = sorted(
            t for suite in (ROOT / "tests").iterdir() if suite.is_dir() for t in test_files(suite)
        )

    def own_tests(self, folder):
        """The lower-cased names X of the files XTest.cpp under tests/F/ and tests/F_*/."""
        names = set()
        for suite in test_folders(folder):
            for t in test_files(suite):
                names.add(t.name[: -len("Test.cpp")].lower())
        return names

    def score(self, test, names):
        """How much a test file exercises a component's names: how many of them its object's
        symbols belong to and its own text uses (a batch's object holds its neighbours' too)."""
        return len(names & self.objects.names.get(test.resolve(), frozenset()) & tokens(test))

    def exercising(self, component, folder):
        """The test files that exercise a component, the most first: of the folder's own suites
        first where equal, then by name."""
        names = own_names(component)
        suites = test_folders(folder)
        ranked = []
        for test in self.all_tests:
            score = self.score(test, names)
            if score:
                ranked.append((-score, not any(s in test.parents for s in suites), test))
        return [test for _, _, test in sorted(ranked)]

    def rows(self, folder):
        own = self.own_tests(folder)
        return {c.key(): self.exercising(c, folder) for c in components(folder) if c.name.lower() not in own}


def cell(tests):
    if not tests:
        return "no test exercises it"
    names = [f"`{rel(t)}`" for t in tests[:SHOWN]]
    more = len(tests) - SHOWN
    return ", ".join(names) + (f" and {more} more" if more > 0 else "")


def block(folder, rows):
    lines = [
        BEGIN,
        "",
        "| File | The tests that exercise it, the most first |",
        "|---|---|",
    ]
    for key, tests in rows.items():
        lines.append(f"| `{key}` | {cell(tests)} |")
    lines += ["", END]
    return "\n".join(lines) + "\n"


def readme_path(folder):
    return ROOT / "tests" / folder / "README.md"


def new_readme(folder):
    return (
        f"# tests/{folder}/\n\n"
        f"The tests of `{folder}/<sub>/X.h` and `X.cpp` are in `tests/{folder}/<sub>/XTest.cpp`\n"
        f"(`tests/README.md`). Below, written by `scripts/test_map.py`: the files without a test\n"
        f"of their name, and the test files that exercise them.\n\n"
    )


def write(the_map):
    for folder in the_map.folders:
        path = readme_path(folder)
        text = path.read_text() if path.exists() else new_readme(folder)
        generated = block(folder, the_map.rows(folder))
        if BEGIN in text and END in text:
            head, rest = text.split(BEGIN, 1)
            tail = rest.split(END, 1)[1].lstrip("\n")
            text = head + generated + (("\n" + tail) if tail else "")
        else:
            text = text.rstrip("\n") + "\n\n" + generated
        path.parent.mkdir(parents=True, exist_ok=True)
        try:
            path.write_text(text)
        except OSError as error:
            print(f"test_map: cannot write {rel(path)}: {error}", file=sys.stderr)
            return 1
    return 0


ROW = re.compile(r"^\| `([^`]+)` \| (.*) \|$")
LISTED = re.compile(r"`([^`]+)`")


def read_rows(path):
    text = path.read_text()
    if BEGIN not in text or END not in text:
        return None
    body = text.split(BEGIN, 1)[1].split(END, 1)[0]
    rows = {}
    for line in body.splitlines():
        m = ROW.match(line)
        if m:
            rows[m.group(1)] = m.group(2)
    return rows


def check(the_map):
    faults = []
    for folder in the_map.folders:
        path = readme_path(folder)
        listed = read_rows(path) if path.exists() else None
        if listed is None:
            faults.append(f"{rel(path)}: no table of tests")
            continue
        own = the_map.own_tests(folder)
        present = {c.key(): c for c in components(folder)}
        for key, c in present.items():
            if c.name.lower() not in own and key not in listed:
                faults.append(f"{rel(path)}: {key} has no test of its name and no row")
        for key, text in listed.items():
            c = present.get(key)
            if c is None:
                faults.append(f"{rel(path)}: the row of {key}, which is gone")
                continue
            names = own_names(c)
            named = LISTED.findall(text)
            for name in named:
                test = ROOT / name
                if not test.is_file():
                    faults.append(f"{rel(path)}: the row of {key} names {name}, which is gone")
                elif not the_map.score(test, names):
                    faults.append(f"{rel(path)}: the row of {key} names {name}, which no longer exercises it")
            if not named and c.name.lower() not in own and the_map.exercising(c, folder):
                faults.append(f"{rel(path)}: the row of {key} names no test, but some exercise it")
    if faults:
        for fault in faults:
            print(fault)
        print(f"{len(faults)} fault(s): run python3 scripts/test_map.py --build DIR to write the tables again")
        return 1
    print(f"test map: {len(the_map.folders)} folder(s) checked")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="check the tables, writing nothing")
    parser.add_argument("--root", type=Path, help="the tree to map (the one holding this script)")
    parser.add_argument("--build", type=Path, required=True, help="the build tree whose test objects to read")
    args = parser.parse_args()
    if args.root:
        global ROOT
        ROOT = args.root.resolve()
    try:
        the_map = Map(args.build.resolve())
    except (OSError, TableError) as error:
        print(f"test_map: {error}", file=sys.stderr)
        return 2
    return check(the_map) if args.check else write(the_map)


if __name__ == "__main__":
    sys.exit(main())
