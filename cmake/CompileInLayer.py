#!/usr/bin/env python3
"""Runs one compile of the build, then judges what it read against layering.txt, so that an
include across the layers fails the build itself, at the object that made it.

The build starts every compile of a library or program of a row through this script (the
target's compiler launcher, cmake/LayeringBuildChecks.cmake). After a compile that succeeded it
reads the compiler's dependency file (-MF: every file the compile read, however the include was
written: a macro, a .def or .inl fragment, a chain of headers) and judges those reads as
CheckIncludedHeaders.py judges the records of a whole tree. On a fault it names it, removes the
object and fails, so that the next build tries again.

Usage: CompileInLayer.py TABLE ROOT -- COMMAND...
       (runs from the build tree, as the build's compile rules do; exit status of the compile, or
       1 on a layering fault, 2 on a usage error)
"""
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from IncludedReads import Reads, compiled_sources  # noqa: E402
from LayeringTable import read_or_exit  # noqa: E402


def option_value(words, option):
    """The word after the last `option` (`-o obj`, `-c source`, `-MF file`, as the build's compile
    rules write them); None when absent."""
    value = None
    for i, word in enumerate(words[:-1]):
        if word == option:
            value = words[i + 1]
    return value


def depfile_reads(text):
    """The prerequisites of a make-style dependency file: its lines joined, the target before the
    first ': ' dropped, the names split at unescaped spaces."""
    joined = text.replace("\\\r\n", " ").replace("\\\n", " ")
    reads = []
    for rule in joined.splitlines():
        if ": " not in rule and not rule.endswith(":"):
            continue
        body = rule.split(": ", 1)[1] if ": " in rule else ""
        name = []
        i = 0
        while i < len(body):
            c = body[i]
            if c == "\\" and i + 1 < len(body) and body[i + 1] in " #":
                name.append(body[i + 1])
                i += 2
                continue
            if c == "$" and body[i + 1:i + 2] == "$":
                name.append("$")
                i += 2
                continue
            if c in " \t":
                if name:
                    reads.append("".join(name))
                    name = []
            else:
                name.append(c)
            i += 1
        if name:
            reads.append("".join(name))
    return reads


def main(argv):
    if len(argv) < 5 or argv[3] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    command = argv[4:]
    try:
        child = os.posix_spawnp(command[0], command, os.environ)
    except OSError as error:
        print(f"cannot run {command[0]}: {error}", file=sys.stderr)
        return 127
    status = os.waitstatus_to_exitcode(os.waitpid(child, 0)[1])
    if status != 0:
        return status if status > 0 else 128 - status
    depfile = option_value(command, "-MF")
    source = option_value(command, "-c")
    output = option_value(command, "-o")
    if depfile is None or source is None:
        return 0
    table = read_or_exit(argv[1])
    root = Path(os.path.realpath(argv[2]))
    build = Path(os.path.realpath(os.getcwd()))
    sources = compiled_sources(os.path.normpath(os.path.join(build, source)), root, build, table)
    if not sources:
        return 0
    try:
        text = Path(depfile).read_text(errors="surrogateescape")
    except OSError as error:
        print(f"layering: cannot read what {source} read ({error})", file=sys.stderr)
        return 1
    faults = Reads(table, root, build).judge(sources, depfile_reads(text))
    if not faults:
        return 0
    for fault in faults:
        print(f"layering: {fault}", file=sys.stderr)
    if output:
        try:
            os.remove(output)
        except OSError:
            pass
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
