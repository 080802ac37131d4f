"""What one compile read, judged against layering.txt: shared by the check of a whole build tree
(CheckIncludedHeaders.py) and the check of each compile as the build runs it (CompileInLayer.py),
which starts once per object and so imports no more than it needs.
"""
import os
from pathlib import Path

from LayeringTable import in_wx_part


def is_inside(path, folder):
    return path == folder or path.startswith(folder + os.sep)


def batch_sources(path):
    """The sources a unity build's batch file includes, as written there (absolute paths)."""
    try:
        lines = Path(path).read_text().splitlines()
    except OSError:
        return []
    return [line.split('"')[1] for line in lines if line.startswith('#include "') and line.count('"') >= 2]


def compiled_sources(source, root, build, table):
    """The files of the rows that one compile of `source` (absolute) compiles, relative to the root:
    the source itself, or the sources of a batch."""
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
    return tuple(relatives)


def is_toolkit_header(path):
    return any(part == "wx" or part.startswith("wx-") for part in path.split(os.sep))


class Reads:
    """Judges the files one compile read against the rows of the sources it compiled."""

    def __init__(self, table, root, build):
        self.table = table
        self.root = str(root)
        self.build = str(build)
        self.generated = str(Path(build) / "generated")
        self.kinds = {}
        self.reach = {}

    def classify(self, dep):
        """What a file read by a compile is: ('row', row, wx part, relative), ('no row', relative),
        ('toolkit',) or None for anything else (the system's headers, files the build made)."""
        kind = self.kinds.get(dep, False)
        if kind is not False:
            return kind
        self.kinds[dep] = kind = self._classify(os.path.normpath(os.path.join(self.build, dep)))
        return kind

    def _classify(self, path):
        if is_inside(path, self.generated):
            relative = os.path.relpath(path, self.generated)
        elif is_inside(path, self.build):
            return None
        elif is_inside(path, self.root):
            relative = os.path.relpath(path, self.root)
        else:
            return ("toolkit",) if is_toolkit_header(path) else None
        relative = relative.replace(os.sep, "/")
        used = self.table.row_of(relative)
        return ("no row", relative) if used is None else ("row", used, in_wx_part(relative), relative)

    def judge(self, sources, deps):
        """The faults of one compile of `sources` (relative to the root, all in rows) that read
        `deps` (as the dependency record names them)."""
        rows = sorted({self.table.row_of(one) for one in sources})
        source = sources[0] if len(sources) == 1 else f"{sources[0]} (and the {len(sources) - 1} more of its batch)"
        if len(rows) > 1:
            return [f"{source}: one batch compiles files of the rows {', '.join(rows)}, whose reads cannot be "
                    "told apart (the build keeps each batch to one row)"]
        user = (rows[0], all(in_wx_part(one) for one in sources))
        if user not in self.reach:
            self.reach[user] = self.table.reachable(*user)
        reach = self.reach[user]
        faults = []
        for dep in deps:
            kind = self.classify(dep)
            if kind is None:
                continue
            if kind[0] == "toolkit":
                if not user[1]:
                    faults.append(f"{source}: read the toolkit's {dep} outside a wx/ folder")
            elif kind[0] == "no row":
                faults.append(f"{source}: read {kind[1]}, which is in no row")
            elif (kind[1], kind[2]) not in reach:
                faults.append(f"{source}: {user[0]}/ may not reach {kind[3]}")
        return faults
