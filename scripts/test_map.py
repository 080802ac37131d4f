#!/usr/bin/env python3
"""Where the tests of each production file are.

A production file X.h / X.cpp of the source folder F (a top row of layering.txt) is tested by the
file named after it, XTest.cpp, anywhere under tests/F/ or tests/F_*/ (tests/shell_wx/ for
shell/). For every file without one, the table of tests/F/README.md names the test files that
reach it: those named after it with an angle (XFuzzTest.cpp), else those that include its header,
else those that include a header that includes it ("through Y.h"); a .cpp without a header of its
own is reached through the headers it implements.

    scripts/test_map.py           writes the tables
    scripts/test_map.py --check   exits 1, naming the folder and file, when a production file
                                  has neither a test of its name nor a row, or a row names a test
                                  file that is gone or no longer reaches the file

The check takes what the tree holds now: a new XTest.cpp, flat or in a subfolder, needs no row,
and a row left for a file that has since got one does no harm.
"""
import argparse
import functools
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent  # --root names another tree
sys.path.insert(0, str(ROOT / "cmake"))
from LayeringTable import Table, TableError  # noqa: E402

SOURCE_SUFFIXES = (".h", ".cpp")
# Folders of a test folder that hold no tests: rigs and doubles, and data.
NOT_TESTS = {"support", "fixtures", "corpus", "outputs"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
BEGIN = "<!-- test map: written by scripts/test_map.py -->"
END = "<!-- test map: end -->"
SHOWN = 3  # test files named in a row; the rest are counted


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


class Includes:
    """The quoted includes of our files, resolved as the compiler would find them: beside the
    including file, from the tree's top, from the top of its test program's folder, or from the
    shared test support (tests/support_wx/ for WxTestApp.h)."""

    def __init__(self):
        self.cache = {}
        self.closure_cache = {}
        self.shared = [ROOT / "tests" / "support_wx", ROOT / "tests" / "support"]

    def direct(self, path):
        if path not in self.cache:
            try:
                text = path.read_text(errors="replace")
            except OSError:
                text = ""
            found = []
            for name in INCLUDE.findall(text):
                resolved = self.resolve(path, name)
                if resolved is not None:
                    found.append(resolved)
            self.cache[path] = found
        return self.cache[path]

    def resolve(self, path, name):
        places = [path.parent, ROOT]
        parts = path.relative_to(ROOT).parts
        if parts[0] == "tests" and len(parts) > 2:
            places.append(ROOT / "tests" / parts[1])
        places += self.shared
        for place in places:
            candidate = (place / name).resolve()
            if candidate.is_file() and ROOT in candidate.parents:
                return candidate
        return None

    def closure(self, path):
        """Every file that path includes, however indirectly."""
        if path in self.closure_cache:
            return self.closure_cache[path]
        seen = set()
        stack = list(self.direct(path))
        while stack:
            current = stack.pop()
            if current in seen:
                continue
            seen.add(current)
            if current in self.closure_cache:
                seen |= self.closure_cache[current]
                continue
            stack.extend(self.direct(current))
        self.closure_cache[path] = seen
        return seen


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


def _prefixes(name):
    """'KyvJumpFixes' -> 'KyvJumpFixes', 'KyvJumpFixe', ..., 'K'."""
    return (name[:n] for n in range(len(name), 0, -1))


class Map:
    def __init__(self):
        self.includes = Includes()
        self.folders = top_folders()
        self.all_tests = sorted(
            t for suite in (ROOT / "tests").iterdir() if suite.is_dir() for t in test_files(suite)
        )
        self.stems = {c.name for f in self.folders for c in components(f)}
        self.visiting = set()  # the .cpp files whose tests are being found, against a circle

    def own_tests(self, folder):
        """The lower-cased names X of the files XTest.cpp under tests/F/ and tests/F_*/."""
        names = set()
        for suite in test_folders(folder):
            for t in test_files(suite):
                names.add(t.name[: -len("Test.cpp")].lower())
        return names

    def tests_of_folder_first(self, tests, folder):
        suites = {s for s in test_folders(folder)}
        return sorted(tests, key=lambda t: (not any(s in t.parents for s in suites), t))

    def reach(self, component, folder):
        """(how, test files): the tests that reach a component without a test of its name."""
        # Named after it with an angle: XFuzzTest.cpp, where XFuzz is no production file.
        angled = []
        for suite in test_folders(folder):
            for t in test_files(suite):
                name = t.name[: -len("Test.cpp")]
                if (
                    name.startswith(component.name)
                    and len(name) > len(component.name)
                    and name[len(component.name)].isupper()
                    and name not in self.stems
                ):
                    angled.append(t)
        header = component.header
        direct = [t for t in self.all_tests if header and header in self.includes.direct(t)]
        if angled or direct:
            return "", self.tests_of_folder_first(set(angled) | set(direct), folder)
        if not header:
            # A program's main (cli/qorbuild.cpp) is tested by the files that run the program,
            # named after it: QorbuildProgramTest.cpp, QorbuildCheckTest.cpp.
            program = component.name.lower().replace("_", "")
            if len(program) >= 6:
                runs = [t for t in self.all_tests if t.name.lower().startswith(program)]
                if runs:
                    return "", self.tests_of_folder_first(runs, folder)
            # A .cpp of its own is reached through the header it implements: of its includes,
            # those beside it first, then the one whose name shares most with its own.
            source = component.files[0]

            def likeness(h):
                shared = (len(p) for p in _prefixes(h.stem) if component.name.startswith(p))
                return (h.parent != source.parent, -next(shared, 0))

            candidates = [
                h
                for h in self.includes.direct(source)
                if h.suffix == ".h" and not rel(h).startswith("tests/")
            ]
            for h in sorted(candidates, key=likeness):
                tests = [t for t in self.all_tests if h in self.includes.closure(t)]
                if tests:
                    direct = {t for t in tests if h in self.includes.direct(t)}
                    ordered = self.tests_of_folder_first(tests, folder)
                    return rel(h), sorted(ordered, key=lambda t: t not in direct)
            # Headers no test reaches (the parts of an engine): through a .cpp beside it that shares
            # one of them and has tests.
            for h in sorted(candidates, key=likeness):
                for other in self.sources(folder):
                    if other != source and h in self.includes.direct(other):
                        tests = self.tests_of_source(other, folder)
                        if tests:
                            return rel(other), tests
            return "", []
        # Through a header that includes this one: of the folder's own first, then the one that
        # includes least besides, as the nearest to this file.
        best = None
        for t in self.all_tests:
            for h in self.includes.direct(t):
                if h.suffix != ".h" or h == header or header not in self.includes.closure(h):
                    continue
                rank = (not rel(h).startswith(folder + "/"), len(self.includes.closure(h)), h)
                if best is None or rank < best:
                    best = rank
        if best is not None:
            h = best[2]
            tests = [t for t in self.all_tests if h in self.includes.direct(t)]
            return rel(h), self.tests_of_folder_first(tests, folder)
        # A header only .cpp files include (the parts of an engine behind its own header): through
        # the .cpp of the folder whose tests there are.
        for source in self.sources(folder):
            if source in component.files or header not in self.includes.direct(source):
                continue
            tests = self.tests_of_source(source, folder)
            if tests:
                return rel(source), tests
        return "", []

    def sources(self, folder):
        return [p for p in production_files(folder) if p.suffix == ".cpp"]

    def tests_of_source(self, source, folder):
        """The tests of a .cpp: those named after it, else those that reach its component."""
        stem = source.stem.lower()
        named = [
            t
            for suite in test_folders(folder)
            for t in test_files(suite)
            if t.name[: -len("Test.cpp")].lower() == stem
        ]
        if named:
            return sorted(named)
        if source in self.visiting:
            return []
        self.visiting.add(source)
        try:
            component = next(c for c in components(folder) if source in c.files)
            return self.reach(component, folder)[1]
        finally:
            self.visiting.discard(source)

    def rows(self, folder):
        own = self.own_tests(folder)
        rows = {}
        for c in components(folder):
            if c.name.lower() in own:
                continue
            how, tests = self.reach(c, folder)
            rows[c.key()] = (how, tests)
        return rows


def cell(how, tests):
    if not tests:
        return "no test reaches it"
    names = [f"`{rel(t)}`" for t in tests[:SHOWN]]
    more = len(tests) - SHOWN
    text = ", ".join(names) + (f" and {more} more" if more > 0 else "")
    return f"through `{how}`: {text}" if how else text


def block(folder, rows):
    lines = [
        BEGIN,
        "",
        "| File | Its tests |",
        "|---|---|",
    ]
    for key, (how, tests) in rows.items():
        lines.append(f"| `{key}` | {cell(how, tests)} |")
    lines += ["", END]
    return "\n".join(lines) + "\n"


def readme_path(folder):
    return ROOT / "tests" / folder / "README.md"


def new_readme(folder):
    return (
        f"# tests/{folder}/\n\n"
        f"The tests of `{folder}/<sub>/X.h` and `X.cpp` are in `tests/{folder}/<sub>/XTest.cpp`\n"
        f"(`tests/README.md`). Below, written by `scripts/test_map.py`: the files without a test\n"
        f"of their name, and the test files that reach them.\n\n"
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
            through = None
            names = LISTED.findall(text)
            if text.startswith("through ") and names:
                through, names = ROOT / names[0], names[1:]
                if not through.is_file():
                    gone = rel(through) if ROOT in through.parents else through
                    faults.append(f"{rel(path)}: the row of {key} goes through {gone}, which is gone")
                    continue
                if through.suffix == ".cpp":
                    # Reached through the .cpp that includes it: one of that .cpp's tests.
                    for name in names:
                        test = ROOT / name
                        if not test.is_file():
                            faults.append(f"{rel(path)}: the row of {key} names {name}, which is gone")
                        elif test not in the_map.tests_of_source(through, folder):
                            faults.append(
                                f"{rel(path)}: the row of {key} names {name}, "
                                f"which no longer tests {rel(through)}"
                            )
                    continue
            for name in names:
                test = ROOT / name
                if not test.is_file():
                    faults.append(f"{rel(path)}: the row of {key} names {name}, which is gone")
                    continue
                reached = the_map.includes.closure(test) | {test}
                aims = [through] if through else ([c.header] if c.header else [])
                angled = test.name.startswith(c.name)
                if not angled and aims and not any(a in reached for a in aims):
                    faults.append(
                        f"{rel(path)}: the row of {key} names {name}, which no longer includes "
                        f"{rel(aims[0])}"
                    )
    if faults:
        for fault in faults:
            print(fault)
        print(f"{len(faults)} fault(s): run python3 scripts/test_map.py to write the tables again")
        return 1
    print(f"test map: {len(the_map.folders)} folder(s) checked")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="check the tables, writing nothing")
    parser.add_argument("--root", type=Path, help="the tree to map (the one holding this script)")
    args = parser.parse_args()
    if args.root:
        global ROOT
        ROOT = args.root.resolve()
    try:
        the_map = Map()
    except (OSError, TableError) as error:
        print(f"test_map: {error}", file=sys.stderr)
        return 2
    return check(the_map) if args.check else write(the_map)


if __name__ == "__main__":
    sys.exit(main())
