#!/usr/bin/env python3
"""Compiles a planted tree with the real compiler under a small Ninja build of its own, then runs
the check of what the compiler read (CheckIncludedHeaders.py) over that build tree and passes on
its output and exit status: the test that runs it names the faults it must report.

Usage: PlantedBuild.py CHECKER TABLE TREE SCRATCH NINJA CXX
"""
import json
import shutil
import subprocess
import sys
from pathlib import Path


def main(argv):
    if len(argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    checker, table, tree, scratch, ninja, cxx = argv[1:]
    scratch = Path(scratch)
    source = scratch / "src"
    build = source / "out"
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.copytree(tree, source)
    build.mkdir()
    lines = [
        f"rule cxx\n  command = {cxx} -std=c++20 -I{source} -MD -MF $out.d -c $in -o $out\n"
        "  depfile = $out.d\n  deps = gcc\n"
    ]
    commands = []
    for path in sorted(source.rglob("*.cpp")):
        relative = path.relative_to(source).as_posix()
        output = f"obj/{relative}.o"
        lines.append(f"build {output}: cxx {path}\n")
        commands.append({"directory": str(build), "file": str(path),
                         "command": f"{cxx} -std=c++20 -I{source} -o {output} -c {path}"})
    (build / "build.ninja").write_text("".join(lines))
    (build / "compile_commands.json").write_text(json.dumps(commands, indent=1))
    run = subprocess.run([ninja, "-C", str(build)], capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout + run.stderr)
        print("the planted tree did not compile")
        return 3
    check = subprocess.run([sys.executable, checker, table, str(source), str(build), ninja],
                           capture_output=True, text=True)
    print(check.stdout + check.stderr, end="")
    return check.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
