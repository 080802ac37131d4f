#!/usr/bin/env python3
"""Assembles every Kyv and Wyx source of a tree with kyvasm under a few option sets and checks
the digests of what each run gives (its standard output and exit status, the objects and
listings it writes, and any file it writes beside the source) against a recorded list.

The runs of an option set share a few kyvasm processes (kyvasm --batch), so that the check
costs about what the assemblies do. A refactoring of the assemblers must keep all of it byte
for byte; a change meant to alter an
output records the new digests with --update and shows them in its commit.

Usage:
  check_outputs.py --kyvasm PROGRAM --sources DIR --work DIR --digests FILE [--update] [--jobs N]

--sources is copied into --work once per option set, so that files a source writes beside
itself (CEXPORTFILE) never land in the source tree and are compared too. The path of the work
folder (also as the debug records write it) is replaced by @WORK@ in every output before it is
hashed. Exit status: 0 all equal (or
recorded), 1 a difference (each one listed; the outputs stay in the work folder), 2 usage.
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".asm", ".s", ".wyx"}

# Option sets: name, the kinds of source they apply to, and the arguments.
OPTION_SETS = [
    ("b620-debug", "kyv", ["-t", "QORB620", "--debug"]),
    ("c210-compiler", "kyv", ["-t", "QORC210", "--compiler-output", "--register-tracking", "--trace", "--debug"]),
    ("wyx-debug", "wyx", ["--wyx", "--debug"]),
    ("wyx-deflate", "wyx", ["--wyx-deflate"]),
]


def is_source(path):
    # Files a test expects after a transformation are not sources of their own.
    return path.suffix in SOURCE_SUFFIXES and not path.name.endswith(".expected.s")


def sources_of(root):
    return sorted(p.relative_to(root) for p in root.rglob("*") if p.is_file() and is_source(p))


def digest(data):
    return hashlib.sha256(data).hexdigest()


def normalised(data, work):
    # The debug records write a path with '|' for each separator.
    path = os.fsencode(str(work))
    return data.replace(path, b"@WORK@").replace(path.replace(b"/", b"|"), b"@WORK@")


def snapshot(root):
    return {p.relative_to(root): p.stat().st_mtime_ns for p in root.rglob("*") if p.is_file()}


def run_batch(kyvasm, work, index, cases):
    """Runs the cases (set name, arguments, tree, source) in one kyvasm process."""
    lines = []
    for set_name, arguments, tree, relative in cases:
        out = work / "out" / set_name / relative
        out.mkdir(parents=True, exist_ok=True)
        stdout = work / "stdout" / set_name / relative
        stdout.parent.mkdir(parents=True, exist_ok=True)
        fields = [str(stdout), *arguments, "-o", str(out), str(tree / relative)]
        if any("\t" in field or "\n" in field for field in fields):
            sys.exit(f"check_outputs: a tab or line end in {fields}")
        lines.append("\t".join(fields))
    (work / "lists").mkdir(exist_ok=True)
    listing = work / "lists" / f"{cases[0][0]}-{index}.txt"
    listing.write_text("\n".join(lines) + "\n")
    run = subprocess.run([kyvasm, "--batch", str(listing)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1800)
    if run.returncode != 0:
        sys.exit(f"check_outputs: kyvasm --batch failed:\n{run.stdout.decode(errors='replace')}")


def digests_of_case(work, set_name, relative):
    out = work / "out" / set_name / relative
    results = {"stdout": (work / "stdout" / set_name / relative).read_bytes()}
    for written in sorted(out.iterdir()):
        results[written.name] = written.read_bytes()
    return {f"{set_name}/{relative}/{name}": digest(normalised(data, work)) for name, data in results.items()}


def collect(kyvasm, sources, work, jobs):
    digests = {}
    all_sources = sources_of(sources)
    for set_name, kind, arguments in OPTION_SETS:
        tree = work / "src" / set_name
        shutil.copytree(sources, tree, symlinks=True)
        before = snapshot(tree)
        chosen = [s for s in all_sources if (s.suffix == ".wyx") == (kind == "wyx")]
        cases = [(set_name, arguments, tree, s) for s in chosen]
        batches = [cases[i::jobs] for i in range(jobs) if cases[i::jobs]]
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            list(pool.map(lambda n: run_batch(kyvasm, work, n, batches[n]), range(len(batches))))
        for relative in chosen:
            digests.update(digests_of_case(work, set_name, relative))
        for relative, stamp in sorted(snapshot(tree).items()):
            if before.get(relative) != stamp:
                data = normalised((tree / relative).read_bytes(), work)
                digests[f"{set_name}/beside/{relative}"] = digest(data)
    return digests


def source_of(name):
    """The option set and source (or written file) that a digest's name belongs to."""
    return name if "/beside/" in name else name.rsplit("/", 1)[0]


def read_digests(path):
    recorded = {}
    for line in path.read_text().splitlines():
        if line and not line.startswith("#"):
            value, name = line.split("  ", 1)
            recorded[name] = value
    return recorded


def write_digests(path, digests, header):
    lines = [f"# {line}".rstrip() for line in header] + [f"{digests[name]}  {name}" for name in sorted(digests)]
    path.write_text("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kyvasm", required=True)
    parser.add_argument("--sources", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("--digests", required=True, type=Path)
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--jobs", type=int, default=3)
    options = parser.parse_args()
    if not options.sources.is_dir():
        print(f"check_outputs: no folder {options.sources}", file=sys.stderr)
        return 2

    work = options.work.resolve()
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    digests = collect(options.kyvasm, options.sources.resolve(), work, options.jobs)

    if options.update:
        header = [
            "Digests of the assemblers' outputs, written by tests/asm/outputs/check_outputs.py --update.",
            "Each line: sha256, option set / source / output (stdout holds the exit status).",
        ]
        write_digests(options.digests, digests, header)
        print(f"{len(digests)} digests recorded in {options.digests}")
        return 0

    recorded = read_digests(options.digests) if options.digests.is_file() else {}
    # A source added to the tree or taken out of it is a note, not a fault: the tree is every
    # test's, and its digests are recorded with the next --update.
    recorded_sources = {source_of(name) for name in recorded}
    current_sources = {source_of(name) for name in digests}
    faults, notes = [], []
    for name in sorted(set(recorded) | set(digests)):
        if name not in digests:
            (notes if source_of(name) not in current_sources else faults).append(f"missing now: {name}")
        elif name not in recorded:
            (notes if source_of(name) not in recorded_sources else faults).append(f"not recorded: {name}")
        elif recorded[name] != digests[name]:
            faults.append(f"differs: {name}")
    for note in notes:
        print(f"note: {note}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} of {len(digests)} outputs differ from {options.digests}; they are in {work}/out")
        return 1
    print(f"{len(digests)} outputs equal their recorded digests")
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
