"""layering.txt read once, for the source-text check (CheckLayering.py) and the check of what the
compiler included (CheckIncludedHeaders.py).

A row names a folder, or a subfolder of a folder that has a row ("debug/session"). A file belongs to
the longest row that holds it; a subfolder without a row of its own belongs to its folder. A row
may use itself and the rows it names; a sub-row also may use whatever its folder may use outside
that folder, and uses another part of its folder only where it names it. Naming a folder allows
every sub-row of it. The table must not go round in a circle, so that no include cycle is possible
between the rows of a tree that keeps to it.
"""
import sys
from pathlib import Path


class TableError(Exception):
    pass


def ancestors(folder):
    """'debug/session/x' -> ['debug/session', 'debug']."""
    parts = folder.split("/")
    return ["/".join(parts[:n]) for n in range(len(parts) - 1, 0, -1)]


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


class Table:
    def __init__(self, rows, wx):
        self.rows = rows
        self.wx = wx
        self._effective = {row: self._compute_effective(row) for row in rows}

    @classmethod
    def read(cls, path):
        rows = {}
        wx = set()
        for number, line in enumerate(Path(path).read_text().splitlines(), 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            cells = [c.strip() for c in line.split("|")]
            if len(cells) != 3 or not cells[0]:
                raise TableError(f"{path}:{number}: want 'folder | uses | wx'")
            if cells[0] in rows:
                raise TableError(f"{path}:{number}: {cells[0]} has a row already")
            rows[cells[0]] = set(cells[1].split())
            if cells[2] == "wx":
                wx.add(cells[0])
            elif cells[2]:
                raise TableError(f"{path}:{number}: the last column is 'wx' or empty")
        for folder, uses in rows.items():
            for used in sorted(uses - set(rows)):
                raise TableError(f"{path}: {folder} uses {used}, which has no row")
            for parent in ancestors(folder)[-1:]:
                if parent not in rows:
                    raise TableError(f"{path}: {folder} is in {parent}, which has no row")
            if "/" in folder and folder in wx:
                raise TableError(f"{path}: {folder}: only a folder has a wx/ part")
        table = cls(rows, wx)
        cycle = table.cycle()
        if cycle:
            raise TableError(f"{path}: the rows go round in a circle: {' -> '.join(cycle)}")
        return table

    def _compute_effective(self, row):
        uses = set(self.rows[row])
        for parent in ancestors(row):
            if parent in self.rows:
                uses |= {u for u in self.rows[parent] if not within(u, parent)}
        return uses

    def row_of(self, relative):
        """The row that holds a file or folder (relative to the source root), or None."""
        parts = relative.split("/")
        for n in range(len(parts), 0, -1):
            candidate = "/".join(parts[:n])
            if candidate in self.rows:
                return candidate
        return None

    def may_use(self, user, used):
        """Whether a file of row `user` may include a file of row `used`."""
        if used == user:
            return True
        for candidate in [used] + ancestors(used):
            if within(user, candidate):
                continue  # a part of the user's own folder counts only when named
            if candidate in self._effective[user]:
                return True
        return False

    def cycle(self):
        """A list of rows that go round in a circle (first repeated last), or None."""
        edges = {row: sorted(u for u in self.rows if u != row and self.may_use(row, u)) for row in self.rows}
        state = {}
        path = []

        def visit(row):
            state[row] = 1
            path.append(row)
            for used in edges[row]:
                if state.get(used) == 1:
                    return path[path.index(used):] + [used]
                if used not in state:
                    found = visit(used)
                    if found:
                        return found
            path.pop()
            state[row] = 2
            return None

        for row in sorted(self.rows):
            if row not in state:
                found = visit(row)
                if found:
                    return found
        return None

    def reachable(self, row, wx_part):
        """Every (row, wx part) a file of (row, wx_part) may reach through any chain of includes.

        A wx/ part may use its folder, what its folder may, and the wx/ parts of those.
        """
        seen = set()
        todo = [(row, wx_part)]
        while todo:
            node = todo.pop()
            if node in seen:
                continue
            seen.add(node)
            user, in_wx = node
            for used in self.rows:
                if self.may_use(user, used):
                    todo.append((used, False))
                    if in_wx and self.top(used) in self.wx:
                        todo.append((used, True))
        return seen

    @staticmethod
    def top(folder):
        return folder.split("/", 1)[0]


def in_wx_part(relative):
    """True for shell/wx/app/Main.cpp: the second part of the path is wx/."""
    parts = relative.split("/")
    return len(parts) > 2 and parts[1] == "wx"


def read_or_exit(path):
    try:
        return Table.read(path)
    except (TableError, OSError) as error:
        print(error, file=sys.stderr)
        sys.exit(2)
