#!/usr/bin/env python3
"""Compiles a planted tree (its lib/ and its tests/) with the real compiler, one object per file,
then runs the test-map check over it with those objects and passes on its output and exit
status: the test that runs it names the faults it must report.

Usage: PlantedTestMap.py TEST_MAP TREE SCRATCH CXX
"""
import json
import shutil
import subprocess
import sys
from pathlib import Path


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    test_map, tree, scratch, cxx = argv[1:]
    scratch = Path(scratch)
    source = scratch / "src"
    build = scratch / "build"
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.copytree(tree, source)
    build.mkdir(parents=True)
    commands = []
    for path in sorted(source.rglob("*.cpp")):
        output = build / "obj" / f"{path.relative_to(source).as_posix()}.o"
        output.parent.mkdir(parents=True, exist_ok=True)
        command = [cxx, "-std=c++20", f"-I{source}", "-c", str(path), "-o", str(output)]
        if subprocess.run(command).returncode != 0:
            print(f"the planted tree did not compile: {path}")
            return 3
        commands.append({"directory": str(build), "file": str(path), "output": str(output),
                         "command": " ".join(command)})
    (build / "compile_commands.json").write_text(json.dumps(commands, indent=1))
    run = subprocess.run([sys.executable, test_map, "--check", "--root", str(source), "--build", str(build)],
                         capture_output=True, text=True)
    print(run.stdout + run.stderr, end="")
    return run.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
