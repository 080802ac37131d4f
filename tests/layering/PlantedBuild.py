#!/usr/bin/env python3
"""Builds a planted tree with the real compiler under a small Ninja build of its own, laid out as
the real build is (objects under CMakeFiles/<target>.dir/, one static library qor_<folder> per
top folder), and passes on the output and exit status of a layering check: the test that runs it
names the faults it must report.

    --check includes   (default) the build must succeed; then CheckIncludedHeaders.py over it
    --check symbols    the build must succeed; then CheckLibrarySymbols.py over its libraries
    --check build      every compile runs through CompileInLayer.py, as the real build's do:
                       prints what the build said; exit 1 when it failed, 0 when it passed
    --batch            compiles all the tree's sources as one batch, as a unity build does

Usage: PlantedBuild.py [options] CHECKS TABLE TREE SCRATCH NINJA CXX
       (CHECKS: the cmake/ folder of the checks)
"""
import argparse
import json
import shutil
import subprocess
import sys
from pathlib import Path


def write_build(source, build, cxx, launcher, batch):
    """build.ninja and compile_commands.json for the tree; the archives as {target: file}."""
    lines = [
        f"rule cxx\n  command = {launcher}{cxx} -std=c++20 -I{source} -MD -MT $out -MF $out.d -o $out -c $in\n"
        "  depfile = $out.d\n  deps = gcc\n",
        "rule ar\n  command = rm -f $out && ar qc $out $in\n",
    ]
    commands = []
    units = sorted(source.rglob("*.cpp"))
    if batch:
        unity = build / "CMakeFiles" / "planted.dir" / "Unity" / "unity_0_cxx.cxx"
        unity.parent.mkdir(parents=True)
        unity.write_text("".join(f'#include "{p}"\n' for p in units))
        units = [unity]
    members = {}
    for path in units:
        if batch:
            top, output = "planted", f"{path.relative_to(build).as_posix()}.o"
        else:
            relative = path.relative_to(source).as_posix()
            top = relative.split("/", 1)[0]
            output = f"CMakeFiles/qor_{top}.dir/{relative}.o"
        lines.append(f"build {output}: cxx {path}\n")
        members.setdefault(f"qor_{top}", []).append(output)
        commands.append({"directory": str(build), "file": str(path), "output": output,
                         "command": f"{cxx} -std=c++20 -I{source} -o {output} -c {path}"})
    archives = {}
    if not batch:
        for target, objects in sorted(members.items()):
            archives[target] = f"lib{target}.a"
            lines.append(f"build lib{target}.a: ar {' '.join(objects)}\n")
    (build / "build.ninja").write_text("".join(lines))
    (build / "compile_commands.json").write_text(json.dumps(commands, indent=1))
    return archives


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--check", choices=("includes", "symbols", "build"), default="includes")
    parser.add_argument("--batch", action="store_true")
    parser.add_argument("checks")
    parser.add_argument("table")
    parser.add_argument("tree")
    parser.add_argument("scratch")
    parser.add_argument("ninja")
    parser.add_argument("cxx")
    args = parser.parse_args(argv[1:])
    checks = Path(args.checks).resolve()
    scratch = Path(args.scratch)
    source = scratch / "src"
    build = source / "out"
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.copytree(args.tree, source)
    build.mkdir()
    table = str(Path(args.table).resolve())
    launcher = ""
    if args.check == "build":
        launcher = f"{sys.executable} {checks / 'CompileInLayer.py'} {table} {source} -- "
    archives = write_build(source, build, args.cxx, launcher, args.batch)
    # One job at a time: the faults come in the order of the build file, as the tests name them.
    run = subprocess.run([args.ninja, "-C", str(build), "-k", "0", "-j", "1"], capture_output=True, text=True)
    if args.check == "build":
        # The faults alone, without the commands Ninja prints before them.
        said = (run.stdout + run.stderr).splitlines()
        print("\n".join(line for line in said if line.startswith(("layering: ", "error"))))
        print("the planted tree built" if run.returncode == 0 else "the planted tree did not build")
        return 1 if run.returncode != 0 else 0
    if run.returncode != 0:
        print(run.stdout + run.stderr)
        print("the planted tree did not compile")
        return 3
    if args.check == "includes":
        command = [sys.executable, str(checks / "CheckIncludedHeaders.py"), table, str(source), str(build),
                   args.ninja]
    else:
        libraries = []
        for target, archive in archives.items():
            symbols = build / f"{target}.symbols"
            listed = subprocess.run([sys.executable, str(checks / "CheckLibrarySymbols.py"), "symbols", "nm",
                                     str(build / archive), str(symbols)])
            if listed.returncode != 0:
                return 3
            libraries.append(f"{target}|{target[len('qor_'):]}|0|{symbols}")
        command = [sys.executable, str(checks / "CheckLibrarySymbols.py"), "check", table, str(source),
                   str(build), str(build / "symbols.checked")] + libraries
    check = subprocess.run(command, capture_output=True, text=True)
    print(check.stdout + check.stderr, end="")
    return check.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
