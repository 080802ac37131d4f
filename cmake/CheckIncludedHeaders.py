#!/usr/bin/env python3
"""Checks what the compiler really included against layering.txt, whatever the source text says.

Reads the build tree's dependency records (`ninja -t deps`: every file each object's compile
read) and maps each object to the folder of its source (compile_commands.json); an object that
compiles a batch of sources (a unity build's unity_<n>_cxx.cxx) maps to the sources it includes,
which must all lie in one row (the build groups its batches so): the record of a batch that mixes
rows cannot tell which file read what, and is a fault of its own. A file of a row
may read, through any chain of includes, the files of the rows it may use, of the rows those may
use and so on, and (in a wx/ part only) the wx/ parts of those and the toolkit's headers. Any
other file of the source tree is a fault, as is a file in no row (tests/, bench/). Generated
headers (<build tree>/generated/<folder>/...) count as their folder's.

Objects not built yet have no records and are counted, not judged; a tree with none built fails.
The build itself judges each object as it compiles it (CompileInLayer.py, with the same Reads).

Usage: CheckIncludedHeaders.py TABLE ROOT BUILD_TREE NINJA
       (exit 0 clean, 1 with one line per fault, 2 usage or unreadable build tree)
"""
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from CompileCommands import compiled_objects  # noqa: E402
from IncludedReads import Reads, compiled_sources  # noqa: E402
from LayeringTable import read_or_exit  # noqa: E402

def object_sources(build, root, table):
    """{object (as ninja names it): (source relative to root, ...)} for every source of a row: one
    source, or those of a batch."""
    objects = {}
    for output, source in compiled_objects(build):
        relatives = compiled_sources(source, root, build, table)
        if relatives:
            objects[output] = relatives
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


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    table = read_or_exit(argv[1])
    root = Path(os.path.realpath(argv[2]))
    build = Path(os.path.realpath(argv[3]))
    objects = object_sources(build, root, table)
    records = read_deps(argv[4], build, objects)
    reads = Reads(table, root, build)
    faults = []
    for name in sorted(records):
        faults += reads.judge(objects[name], records[name])
    if not records:
        faults.append(f"{build}: no object of a folder in the table has been built")
    for fault in faults:
        print(fault)
    print(f"{len(records)} object(s) checked, {len(objects) - len(records)} not built yet: "
          f"{len(faults)} layering fault(s) in what the compiler read")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
