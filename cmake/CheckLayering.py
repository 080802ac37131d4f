#!/usr/bin/env python3
"""Checks the source tree against layering.txt (read by LayeringTable.py).

Rejects, in the folders the table names:
  - an include of a file in a folder (or listed subfolder) that the including file's row does not
    allow, however the name is written: quoted or in angle brackets, relative to the including
    file ("../", "../../"), spaced ("# include", "%:include"), split over lines, with a comment in
    the directive, #include_next, #import, or asked after by __has_include;
  - an include whose name is a macro, unless the macro is in the allow-list below;
  - an include of a file of the source tree that is in no row (tests/, bench/), or outside it;
  - any use of a wx/ part (a header in <folder>/wx/, or <wx/...>) outside a wx/ part;
  - raw operating-system calls (open(, stat(, opendir, termios, posix_spawn) outside platform/,
    except in the files of the allow-list below.
A wx/ part of a folder may use what the folder may, the folder itself and the wx/ parts of those.
This check is the early warning; CheckIncludedHeaders.py checks what the compiler really read.

Usage: CheckLayering.py TABLE ROOT   (exit 0 clean, 1 with one line per fault, 2 usage)
"""
import os
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from LayeringTable import in_wx_part, read_or_exit  # noqa: E402

# Files outside platform/ that may call the operating system directly, and why. They sit in
# common/ because common/ is below platform/ and its path module and line files need them; every
# other folder asks these files (or platform/) instead.
RAW_CALL_ALLOWED = {
    # The one path module: its look-ups read folders to find a name that differs only in case,
    # and it answers every folder's questions about a file's status.
    "common/PathsLookup.cpp",
    # The one bounded whole-file reader.
    "common/BoundedFileRead.cpp",
    # ReplacingFile and CreateEmptyFile create files exclusively, so that no file that is there
    # is ever truncated; the replacement is renamed over the user's file.
    "common/ReplacingFile.cpp",
}

# Macros that may name an included file. FreeType asks to be included through its own macros
# (FT_FREETYPE_H and the like), which name only FreeType's headers; any other macro could name a
# file of any folder, which no reader of the source could check.
MACRO_INCLUDE_ALLOWED = re.compile(r"FT_[A-Z0-9_]+_H")

RAW_CALL = re.compile(
    r"(?:^|[^\w.>])(?:::)?(?:open|f?stat|lstat|fstatat|opendir|fdopendir)\s*\("
    r"|\btermios\b|\bposix_spawn\w*")
DIRECTIVE = re.compile(r"^\s*(?:#|%:)\s*(include_next|include|import)\b\s*(.*)$")
LITERAL_NAME = re.compile(r'^([<"])([^>"\n]*)[>"]')
HAS_INCLUDE = re.compile(r"\b__has_include(?:_next)?\s*\(\s*(.*?)\s*\)")
CONDITION = re.compile(r"^\s*(?:#|%:)\s*(?:if|elif|elifdef|elifndef)\b")
# Every kind of file that can be included: a fragment (.def tables, .inl and .ipp bodies) carries
# its own includes into each file that takes it in.
SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".hxx", ".c", ".cc", ".cpp", ".cxx", ".inc", ".def", ".inl", ".ipp", ".tcc"}


def strip_comments_and_strings(text):
    """Blanks comments and string and character literals, keeping line numbers."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def logical_lines(text):
    """(line number, text) of each line as the preprocessor sees it: continued lines joined,
    comments turned into a space, string literals kept."""
    spliced = []
    pending, start = [], 0
    for number, line in enumerate(text.splitlines(), 1):
        if not pending:
            start = number
        if line.endswith("\\"):
            pending.append(line[:-1])
            continue
        pending.append(line)
        spliced.append((start, "".join(pending)))
        pending = []
    if pending:
        spliced.append((start, "".join(pending)))
    out = []
    in_comment = False
    for number, line in spliced:
        kept = []
        i, n = 0, len(line)
        while i < n:
            if in_comment:
                j = line.find("*/", i)
                if j < 0:
                    i = n
                    continue
                in_comment = False
                kept.append(" ")
                i = j + 2
            elif line.startswith("//", i):
                break
            elif line.startswith("/*", i):
                in_comment = True
                i += 2
            elif line[i] in "\"'":
                j = i + 1
                while j < n and line[j] != line[i]:
                    j += 2 if line[j] == "\\" else 1
                kept.append(line[i:j + 1])
                i = j + 1
            else:
                kept.append(line[i])
                i += 1
        out.append((number, "".join(kept)))
    return out


def included_names(text):
    """(line number, bracket, name) of each file the text includes or asks after; bracket is '<'
    or '"', or '' for a name written as a macro."""
    for number, line in logical_lines(text):
        match = DIRECTIVE.match(line)
        if match:
            rest = match.group(2).strip()
            literal = LITERAL_NAME.match(rest)
            if literal:
                yield number, literal.group(1), literal.group(2)
            else:
                yield number, "", rest
        elif CONDITION.match(line):
            for asked in HAS_INCLUDE.finditer(line):
                literal = LITERAL_NAME.match(asked.group(1))
                if literal:
                    yield number, literal.group(1), literal.group(2)
                else:
                    yield number, "", asked.group(1)


def resolve(name, bracket, relative, root, table):
    """Where the compiler finds an included name (relative to the source root), '..' for a file
    outside the tree, or None for a header of the system or a library. A quoted name is looked
    for beside the including file first, then from the root; a name that is in neither (as in a
    planted tree) is taken as written: relative to the file when it starts with '.', else from
    the root when it starts with a folder of the table, else beside the file."""
    beside = os.path.normpath(os.path.join(os.path.dirname(relative), name))
    from_root = os.path.normpath(name)
    candidates = [beside, from_root] if bracket == '"' else [from_root]
    for candidate in candidates:
        if not candidate.startswith("..") and (root / candidate).is_file():
            return candidate
    if name.startswith("."):
        return beside if bracket == '"' else from_root
    if table.row_of(from_root) is not None:
        return from_root
    return beside if bracket == '"' else None


def check_includes(text, relative, root, table, faults):
    row = table.row_of(relative)
    in_wx = in_wx_part(relative)
    for number, bracket, name in included_names(text):
        where = f"{relative}:{number}"
        if not bracket:
            if not MACRO_INCLUDE_ALLOWED.fullmatch(name):
                faults.append(f"{where}: the included name is a macro ({name}), which no check can follow")
            continue
        resolved = resolve(name, bracket, relative, root, table)
        if resolved is None:
            if name.startswith("wx/") and not in_wx:
                faults.append(f"{where}: <{name}> outside a wx/ folder")
            continue
        if resolved.startswith(".."):
            faults.append(f"{where}: {name} is outside the source tree")
            continue
        used = table.row_of(resolved)
        if used is None:
            faults.append(f"{where}: {row}/ may not include {resolved}, which is in no row ({name})")
        elif not table.may_use(row, used):
            faults.append(f"{where}: {row}/ may not include {used}/ ({name})")
        elif in_wx_part(resolved) and not in_wx:
            faults.append(f"{where}: {name} is a wx/ header; {relative} is not in a wx/ folder")


def check_raw_calls(text, relative, faults):
    if relative.split("/", 1)[0] == "platform" or relative in RAW_CALL_ALLOWED:
        return
    code = strip_comments_and_strings(text)
    for number, line in enumerate(code.splitlines(), 1):
        if DIRECTIVE.match(line):
            continue
        match = RAW_CALL.search(line)
        if match:
            call = match.group(0).strip("(:; \t")
            faults.append(f"{relative}:{number}: raw operating-system call '{call}' outside platform/")


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    table = read_or_exit(argv[1])
    root = Path(argv[2])
    faults = []
    for folder in sorted(f for f in table.rows if "/" not in f):
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                relative = path.relative_to(root).as_posix()
                text = path.read_text(errors="replace")
                check_includes(text, relative, root, table, faults)
                check_raw_calls(text, relative, faults)
        for wx in sorted(base.glob("wx")):
            if folder not in table.wx:
                faults.append(f"{folder}/wx/: {folder} has no wx/ part in the table")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
