#!/usr/bin/env python3
"""Runs the dialog template compiler on small texts: the bytes of a standard and an extended
template against hand-written dumps, and texts it must refuse with the file and line.

Usage: DialogTemplateCompilerTest.py COMPILER STYLES_HEADER
"""
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

COMPILER, STYLES = sys.argv[1], sys.argv[2]


def compile_texts(folder, *texts):
    sources = []
    for i, text in enumerate(texts):
        source = Path(folder) / f"t{i}.dlg"
        source.write_bytes(text.encode("latin-1"))
        sources.append(str(source))
    output = Path(folder) / "out.inc"
    run = subprocess.run([sys.executable, COMPILER, STYLES, str(output), *sources],
                         capture_output=True, text=True)
    return run, output


def arrays(include_text):
    """Template id -> bytes, read back from the generated include."""
    found = {}
    for ident, body in re.findall(r"DialogTemplate(\d+)\[\] = \{(.*?)\};", include_text, re.S):
        found[int(ident)] = bytes(int(b, 16) for b in re.findall(r"0x([0-9A-F]{2})", body))
    return found


def dump(text):
    return bytes.fromhex(" ".join(line.split("#")[0] for line in text.splitlines()))


class Layouts(unittest.TestCase):
    def test_standard_and_extended_bytes(self):
        source = """
// comment lines and a statement continued after a ',' or '|'
7 DIALOG 1, 2, 30, 40
STYLE WS_POPUP | WS_CAPTION
CAPTION "A ""q"" // b"
FONT 8, "Sans"
BEGIN
    CONTROL "&Go", 1, "button", BS_DEFPUSHBUTTON |
            // the bits of a default button that starts hidden

            NOT WS_VISIBLE, 3, 4, 5, 6
    CONTROL "x\\\\y", -1, "SysListView32", 0x4001, 7, 8, 9, 10, WS_EX_CLIENTEDGE
END
8 DIALOGEX 0, 0, 10, 10
FONT 9, "S", 700, 1, 2
BEGIN
    CONTROL "", 65536, Static, SS_CENTER, 0, 0, 1, 1, 0, 99
END
"""
        with tempfile.TemporaryDirectory() as folder:
            run, output = compile_texts(folder, source)
            self.assertEqual(run.returncode, 0, run.stderr)
            got = arrays(output.read_text())
        self.assertEqual(sorted(got), [7, 8])
        self.assertEqual(got[7].hex(" "), dump("""
            40 00 C0 80  00 00 00 00  02 00         # style (with DS_SETFONT), ex-style, 2 controls
            01 00 02 00  1E 00 28 00                # x y cx cy
            00 00  00 00                            # no menu, no class
            41 00 20 00 22 00 71 00 22 00 20 00 2F 00 2F 00 20 00 62 00 00 00   # A "q" // b
            08 00  53 00 61 00 6E 00 73 00 00 00    # 8, Sans (56 bytes: no padding)
            01 00 00 40  00 00 00 00                # WS_CHILD | BS_DEFPUSHBUTTON, not visible
            03 00 04 00  05 00 06 00  01 00         # rectangle, id 1
            FF FF 80 00                             # Button ordinal
            26 00 47 00 6F 00 00 00  00 00          # &Go, no creation data (32 bytes)
            01 40 00 50  00 02 00 00                # WS_CHILD | WS_VISIBLE | 0x4001, client edge
            07 00 08 00  09 00 0A 00  FF FF         # rectangle, id -1
            53 00 79 00 73 00 4C 00 69 00 73 00 74 00 56 00 69 00 65 00 77 00 33 00 32 00 00 00
            78 00 5C 00 5C 00 79 00 00 00  00 00    # x\\\\y kept for the reader's escapes
            """).hex(" "))
        self.assertEqual(got[8].hex(" "), dump("""
            01 00 FF FF  00 00 00 00  00 00 00 00  40 00 00 00   # version 1, signature, help id, ex-style, style
            01 00  00 00 00 00 0A 00 0A 00          # 1 control, x y cx cy
            00 00  00 00  00 00                     # no menu, class, caption
            09 00 BC 02 01 02  53 00 00 00          # 9 pt, weight 700, italic, charset 2, S
            00 00                                   # up to a multiple of 4
            63 00 00 00  00 00 00 00  01 00 00 50   # help id 99, ex-style, WS_CHILD | WS_VISIBLE | SS_CENTER
            00 00 00 00 01 00 01 00  00 00 01 00    # rectangle, id 65536
            FF FF 82 00  00 00  00 00               # Static ordinal, no title, no creation data
            """).hex(" "))


class Refusals(unittest.TestCase):
    CASES = [
        ("1 DIALOG 0, 0, 1, 1\nSTYLE WS_NOSUCH\nBEGIN\nEND\n", 2, "unknown style name 'WS_NOSUCH'"),
        ("1 DIALOG 0, 0, 1, 1\nBEGIN\n", 1, "dialog 1 has no END"),
        ("1 DIALOG 0, 0, 70000, 1\nBEGIN\nEND\n", 1, "width 70000 is outside 0..65535"),
        ("1 DIALOG 0, 0, 1, 1\nBEGIN\n CONTROL \"\", 70000, Static, 0, 0, 0, 1, 1\nEND\n", 3,
         "control id 70000 is outside"),
        ("1 DIALOG 0, 0, 1, 1\nBEGIN\n CONTROL \"\", 1, Static, 0, 0, 0, 1, 1, 0, 5\nEND\n", 3,
         "a help id needs a DIALOGEX"),
        ("1 DIALOG 0, 0, 1, 1\nFONT 8, \"S\", 400, 0, 0\nBEGIN\nEND\n", 2, "need a DIALOGEX"),
        ("1 DIALOG 0, 0, 1, 1\nMENU 5\nBEGIN\nEND\n", 2, "STYLE, EXSTYLE, CAPTION, FONT or BEGIN expected"),
        ("1 DIALOG 0, 0, 1, 1\nBEGIN\n CONTROL \"open, 1, Static, 0, 0, 0, 1, 1\nEND\n", 3, "cannot read"),
        ("1 DIALOG 0, 0, 1, 1\nBEGIN\n CONTROL \"\", 1, Static, 0, 0, 0, 1\nEND\n", 3, "',' and height expected"),
        ("DIALOG 0, 0, 1, 1\n", 1, "a dialog header"),
        ("0 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", 1, "dialog id 0 is outside 1..65535"),
    ]

    def test_malformed_texts_name_file_and_line_and_write_nothing(self):
        for text, line, message in self.CASES:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as folder:
                (Path(folder) / "out.inc").write_text("previous")
                run, output = compile_texts(folder, text)
                self.assertEqual(run.returncode, 1)
                self.assertRegex(run.stderr, rf"t0\.dlg:{line}: .*{re.escape(message)}")
                self.assertEqual(output.read_text(), "previous")

    def test_an_id_in_two_files(self):
        text = "5 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n"
        with tempfile.TemporaryDirectory() as folder:
            run, output = compile_texts(folder, text, "\n" + text)
            self.assertEqual(run.returncode, 1)
            self.assertRegex(run.stderr, r"t1\.dlg:2: dialog 5 is also defined in .*t0\.dlg:1")
            self.assertFalse(output.exists())

    def test_usage(self):
        run = subprocess.run([sys.executable, COMPILER, STYLES], capture_output=True, text=True)
        self.assertEqual(run.returncode, 2)
        self.assertIn("usage:", run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
