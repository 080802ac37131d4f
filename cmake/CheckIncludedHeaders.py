#!/usr/bin/env python3
"""Checks what the compiler really included against layering.txt, whatever the source text says.

Reads the build tree's dependency records (`ninja -t deps`: every file each object's compile
read) and maps each object to the folder of its source (compile_commands.json); an object that
compiles a batch of sources (a unity build's unity_<n>_cxx.cxx) maps to the sources it includes. A file of a row
may read, through any chain of includes, the files of the rows it may use, of the rows those may
use and so on, and (in a wx/ part only) the wx/ parts of those and the toolkit's headers. Any
other file of the source tree is a fault, as is a file in no row (tests/, bench/). Generated
headers (<build tree>/generated/<folder>/...) count as their folder's.

Objects not built yet have no records and are counted, not judged; a tree with none built fails.

Usage: CheckIncludedHeaders.py TABLE ROOT BUILD_TREE NINJA
       (exit 0 clean, 1 with one line per fault, 2 usage or unreadable build tree)
"""
import json
import os
import shlex
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from LayeringTable import in_wx_part, read_or_exit  # noqa: E402

def is_inside(path, folder):
    return path == folder or path.startswith(folder + os.sep)


def batch_sources(path):
    """The sources a unity build's batch file includes, as written there (absolute paths)."""
    try:
        lines = Path(path).read_text().splitlines()
    except OSError:
        return []
    return [line.split('"')[1] for line in lines if line.startswith('#include "') and line.count('"') >= 2]


def object_sources(build, root, table):
    """{object (as ninja names it): (source relative to root, ...)} for every source of a row: one
    source, or those of a batch."""
    try:
        entries = json.loads((build / "compile_commands.json").read_text())
    except (OSError, ValueError) as error:
        sys.exit(f"cannot read {build / 'compile_commands.json'}: {error}")
    objects = {}
    for entry in entries:
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if is_inside(source, str(build)) and os.path.basename(source).startswith("unity_"):
            sources = [os.path.normpath(os.path.join(os.path.dirname(source), s)) for s in batch_sources(source)]
        else:
            sources = [source]
        relatives = []
        for one in sources:
            if not is_inside(one, str(root)) or is_inside(one, str(build)):
                continue
            relative = os.path.relpath(one, root).replace(os.sep, "/")
            if table.row_of(relative) is not None:
                relatives.append(relative)
        if not relatives:
            continue
        output = entry.get("output")
        if output is None:
            words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            if "-o" not in words:
                continue
            output = words[words.index("-o") + 1]
        objects[output] = tuple(relatives)
    return objects


def read_deps(ninja, build, objects):
    """{object: [file read, ...]} for the objects that have records. One run lists every record:
    naming the objects costs more than reading the records of all."""
    run = subprocess.run([ninja, "-C", str(build), "-t", "deps"], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"ninja -t deps failed: {run.stderr.strip()}")
    records = {}
    current = None
    for line in run.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line[0].isspace():
            name = line.split(": ", 1)[0]
            current = records.setdefault(name, []) if name in objects else None
        elif current is not None:
            current.append(line.strip())
    return records


def is_toolkit_header(path):
    return any(part == "wx" or part.startswith("wx-") for part in path.split(os.sep))


def classify(dep, build, generated, root, table):
    """What a file read by a compile is: ('row', row, wx part, relative), ('no row', relative),
    ('toolkit',) or None for anything else (the system's headers, files the build made)."""
    path = os.path.normpath(os.path.join(build, dep))
    if is_inside(path, generated):
        relative = os.path.relpath(path, generated)
    elif is_inside(path, build):
        return None
    elif is_inside(path, root):
        relative = os.path.relpath(path, root)
    else:
        return ("toolkit",) if is_toolkit_header(path) else None
    relative = relative.replace(os.sep, "/")
    used = table.row_of(relative)
    if used is None:
        return ("no row", relative)
    return ("row", used, in_wx_part(relative), relative)


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    table = read_or_exit(argv[1])
    root = Path(os.path.realpath(argv[2]))
    build = Path(os.path.realpath(argv[3]))
    generated = build / "generated"
    objects = object_sources(build, root, table)
    records = read_deps(argv[4], build, objects)
    reach = {}
    kinds = {}
    faults = []
    for name in sorted(records):
        sources = objects[name]
        source = sources[0] if len(sources) == 1 else f"{sources[0]} (and the {len(sources) - 1} more of its batch)"
        # A batch holds the files of one target; what one of them may reach, the batch may.
        users = {(table.row_of(one), in_wx_part(one)) for one in sources}
        user = (",".join(sorted({row for row, _ in users})), all(wx for _, wx in users))
        if user not in reach:
            reach[user] = set().union(*(table.reachable(*one) for one in users))
        for dep in records[name]:
            kind = kinds.get(dep, False)
            if kind is False:
                kind = kinds[dep] = classify(dep, str(build), str(generated), str(root), table)
            if kind is None:
                continue
            if kind[0] == "toolkit":
                if not user[1]:
                    faults.append(f"{source}: read the toolkit's {dep} outside a wx/ folder")
            elif kind[0] == "no row":
                faults.append(f"{source}: read {kind[1]}, which is in no row")
            elif (kind[1], kind[2]) not in reach[user]:
                faults.append(f"{source}: {user[0]}/ may not reach {kind[3]}")
    if not records:
        faults.append(f"{build}: no object of a folder in the table has been built")
    for fault in faults:
        print(fault)
    print(f"{len(records)} object(s) checked, {len(objects) - len(records)} not built yet: "
          f"{len(faults)} layering fault(s) in what the compiler read")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
