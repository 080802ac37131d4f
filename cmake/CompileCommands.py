"""The build tree's compile commands (compile_commands.json) as the layering checks read them:
each compile's object and the source it compiles. Shared by the check of what the compiler read
(CheckIncludedHeaders.py) and the check of the symbols between the libraries
(CheckLibrarySymbols.py).
"""
import json
import os
import shlex
import sys


def compiled_objects(build):
    """(object as the command names it, absolute source) for each compile of the build tree
    (a pathlib.Path) that names its object; exits with the reason when the file cannot be read."""
    try:
        entries = json.loads((build / "compile_commands.json").read_text())
    except (OSError, ValueError) as error:
        sys.exit(f"cannot read {build / 'compile_commands.json'}: {error}")
    for entry in entries:
        output = entry.get("output")
        if output is None:
            words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            if "-o" not in words:
                continue
            output = words[words.index("-o") + 1]
        yield output, os.path.normpath(os.path.join(entry["directory"], entry["file"]))
