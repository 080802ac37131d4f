#!/usr/bin/env python3
"""Checks the source tree against layering.txt.

Rejects, in the folders the table names:
  - an #include "<folder>/..." of a folder that the including folder's row does not allow;
  - any use of a wx/ part (an #include "<folder>/wx/...", or <wx/...>) outside a wx/ part;
  - raw operating-system calls (open(, stat(, opendir, termios, posix_spawn) outside platform/,
    except in the files of the allow-list below.
A wx/ part of a folder may use what the folder may, the folder itself and the wx/ parts of those.

Usage: CheckLayering.py TABLE ROOT   (exit 0 clean, 1 with one line per fault, 2 usage)
"""
import re
import sys
from pathlib import Path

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

RAW_CALL = re.compile(
    r"(?:^|[^\w.>])(?:::)?(?:open|f?stat|lstat|fstatat|opendir|fdopendir)\s*\("
    r"|\btermios\b|\bposix_spawn\w*")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"}


def read_table(path):
    rows = {}
    wx = set()
    for number, line in enumerate(Path(path).read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        cells = [c.strip() for c in line.split("|")]
        if len(cells) != 3 or not cells[0]:
            sys.exit(f"{path}:{number}: want 'folder | uses | wx'")
        rows[cells[0]] = set(cells[1].split())
        if cells[2] == "wx":
            wx.add(cells[0])
    for folder, uses in rows.items():
        for used in uses - set(rows):
            sys.exit(f"{path}: {folder} uses {used}, which has no row")
    return rows, wx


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


def part_of(relative):
    """('shell', True) for shell/wx/app/Main.cpp, ('linker', False) for linker/Map.cpp."""
    parts = relative.split("/")
    return parts[0], len(parts) > 2 and parts[1] == "wx"


def check_file(path, relative, rows, wx_folders, faults):
    folder, in_wx = part_of(relative)
    allowed = rows[folder] | {folder}
    text = path.read_text(errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        bracket, name = match.groups()
        where = f"{relative}:{number}"
        if name.startswith("wx/"):
            if not in_wx:
                faults.append(f"{where}: <{name}> outside a wx/ folder")
            continue
        if bracket != '"' or "/" not in name:
            continue
        used, used_wx = part_of(name)
        if used not in rows:
            continue
        if used not in allowed:
            faults.append(f"{where}: {folder}/ may not include {used}/ ({name})")
        elif used_wx and not in_wx:
            faults.append(f"{where}: {name} is a wx/ header; {relative} is not in a wx/ folder")
    if folder != "platform" and relative not in RAW_CALL_ALLOWED:
        code = strip_comments_and_strings(text)
        for number, line in enumerate(code.splitlines(), 1):
            if INCLUDE.match(line):
                continue
            match = RAW_CALL.search(line)
            if match:
                call = match.group(0).strip("(:; \t")
                faults.append(f"{relative}:{number}: raw operating-system call '{call}' outside platform/")


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    rows, wx_folders = read_table(argv[1])
    root = Path(argv[2])
    faults = []
    for folder in sorted(rows):
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                check_file(path, path.relative_to(root).as_posix(), rows, wx_folders, faults)
        for wx in sorted(base.glob("wx")):
            if folder not in wx_folders:
                faults.append(f"{folder}/wx/: {folder} has no wx/ part in the table")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
