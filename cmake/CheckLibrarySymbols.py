#!/usr/bin/env python3
"""Checks the calls between the libraries against layering.txt, at the level of symbols: every
symbol a part of a library leaves undefined, that one of our libraries defines, must be defined
by a row the part may use. A call upward that no include shows (a function declared by hand, an
`extern` variable) is refused as surely as an include.

Two steps of the build, so that only a library that changed is read again:
  symbols NM LIBRARY OUT
      the global symbols of each member of one static library, as `nm -A -P -g` lists them
  check TABLE ROOT BUILD_TREE STAMP LIBRARY...
      each LIBRARY written `target|row|wx|symbols file` (wx: 1 for a wx/ part); a member's row
      is that of the sources it compiled (compile_commands.json: one source, or the sources of
      a batch), else the library's. Writes STAMP when clean.

Exit 0 clean, 1 with one line per fault, 2 usage or unreadable input.
"""
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from CompileCommands import compiled_objects  # noqa: E402
from IncludedReads import compiled_sources  # noqa: E402
from LayeringTable import in_wx_part, read_or_exit  # noqa: E402

# nm's letters for a symbol a member uses without defining it: undefined, and weak undefined.
UNDEFINED = {"U", "w", "v"}


def write_symbols(nm, library, out):
    run = subprocess.run([nm, "-A", "-P", "-g", library], capture_output=True, text=True, errors="surrogateescape")
    if run.returncode != 0:
        print(f"{nm} failed on {library}: {run.stderr.strip()}", file=sys.stderr)
        return 2
    partial = Path(out + ".partial")
    try:
        partial.write_text(run.stdout, errors="surrogateescape")
        os.replace(partial, out)
    except OSError as error:
        print(f"cannot write {out}: {error}", file=sys.stderr)
        return 2
    return 0


def read_members(path):
    """{member: (defined names, undefined names)} from a symbols file."""
    members = {}
    for line in Path(path).read_text(errors="surrogateescape").splitlines():
        # "lib.a[member.o]: name T value size"
        head, _, rest = line.partition("]: ")
        words = rest.split()
        if "[" not in head or len(words) < 2:
            continue
        member = head.rsplit("[", 1)[1]
        defined, undefined = members.setdefault(member, (set(), set()))
        (undefined if words[1] in UNDEFINED else defined).add(words[0])
    return members


def member_rows(build, root, table):
    """{(target, member file name): {(row, wx part), ...}} from the build's compile commands."""
    rows = {}
    for output, source in compiled_objects(build):
        parts = Path(output).parts
        owner = next((p[:-len(".dir")] for p in parts if p.endswith(".dir")), None)
        if owner is None:
            continue
        for one in compiled_sources(source, root, build, table):
            rows.setdefault((owner, parts[-1]), set()).add((table.row_of(one), in_wx_part(one)))
    return rows


def demangle(names):
    run = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    shown = run.stdout.splitlines() if run.returncode == 0 else []
    return shown if len(shown) == len(names) else list(names)


def check(argv):
    if len(argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    table = read_or_exit(argv[0])
    root = Path(os.path.realpath(argv[1]))
    build = Path(os.path.realpath(argv[2]))
    stamp = Path(argv[3])
    rows = member_rows(build, root, table)
    parts = []  # (target, member, {(row, wx)}, defined, undefined)
    for spec in argv[4:]:
        fields = spec.split("|")
        if len(fields) != 4:
            print(f"want target|row|wx|symbols file, got {spec}", file=sys.stderr)
            return 2
        target, row, wx, path = fields
        try:
            members = read_members(path)
        except OSError as error:
            print(f"cannot read {path}: {error}", file=sys.stderr)
            return 2
        for member, (defined, undefined) in sorted(members.items()):
            own = rows.get((target, member), {(row, wx == "1")})
            parts.append((target, member, own, defined, undefined))
    definers = {}
    for target, _, own, defined, _ in parts:
        for name in defined:
            definers.setdefault(name, set()).update((target, row, wx) for row, wx in own)
    reach = {}
    found = []
    for target, member, own, defined, undefined in parts:
        allowed = set()
        for one in own:
            if one not in reach:
                reach[one] = table.reachable(*one)
            allowed |= reach[one]
        for name in sorted(undefined - defined):
            by = definers.get(name)
            if by and not any((row, wx) in allowed for _, row, wx in by):
                higher = sorted({f"{t} ({row}/{'wx/' if wx else ''})" for t, row, wx in by})
                user = ", ".join(sorted(f"{row}/" for row, _ in own))
                found.append((f"{target} ({user}) {member}", name, ", ".join(higher)))
    shown = demangle([name for _, name, _ in found])
    for (where, _, higher), name in zip(found, shown):
        print(f"{where}: uses {name}, defined only in {higher}, which its row may not use")
    print(f"{len(parts)} member(s) of {len(argv) - 4} librar(ies) checked: {len(found)} call(s) across the layers")
    if found:
        return 1
    try:
        stamp.write_text("clean\n")
    except OSError as error:
        print(f"cannot write {stamp}: {error}", file=sys.stderr)
        return 2
    return 0


def main(argv):
    if len(argv) == 5 and argv[1] == "symbols":
        return write_symbols(argv[2], argv[3], argv[4])
    if len(argv) > 2 and argv[1] == "check":
        return check(argv[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
