#!/usr/bin/env python3
"""Compiles the dialog template texts of resources/dialogs/ into the template bytes that
platform/DialogTemplateReader reads, as one C++ include file of byte arrays and a table sorted
by id. The text form is described in docs/formats/dialog-templates.md; the style names and
their values come from platform/DialogStyles.h, so both sides share one list.

Usage: CompileDialogTemplates.py STYLES_HEADER OUTPUT SOURCE...
Exit 0 when every source compiled (OUTPUT written), 1 with "file:line: message" lines on
stderr when one did not (OUTPUT left as it was), 2 on a usage error.
"""
import os
import re
import struct
import sys
import tempfile
from pathlib import Path

# Classes that the standard layout writes as ordinals, as the Windows resource compiler did.
ORDINAL_CLASSES = {"button": 0x80, "edit": 0x81, "static": 0x82, "listbox": 0x83, "scrollbar": 0x84,
                   "combobox": 0x85}
STYLE_LINE = re.compile(r"^\s*inline\s+constexpr\s+uint32_t\s+(\w+)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)\s*;")
TOKEN = re.compile(r'\s*(?:(?P<string>"(?:[^"]|"")*")|(?P<word>[A-Za-z_][A-Za-z0-9_]*)'
                   r'|(?P<number>-?(?:0[xX][0-9A-Fa-f]+|\d+))|(?P<punct>[,|]))')


class TemplateError(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line = line


def read_styles(header):
    styles = {}
    for line in Path(header).read_text().splitlines():
        match = STYLE_LINE.match(line)
        if match:
            styles[match.group(1)] = int(match.group(2), 0)
    if "WS_CHILD" not in styles or "DS_SETFONT" not in styles:
        raise SystemExit(f"{header}: no style names found")
    return styles


def strip_comment(text):
    """Drops a // comment, leaving // inside strings alone."""
    in_string = False
    for i, c in enumerate(text):
        if c == '"':
            in_string = not in_string
        elif not in_string and text.startswith("//", i):
            return text[:i]
    return text


def statements(text):
    """Yields (line number, text) per statement; a line ending in ',' or '|' continues."""
    pending, start = "", 0
    for number, raw in enumerate(text.split("\n"), 1):
        line = strip_comment(raw.rstrip("\r")).strip()
        if not line:
            continue
        if not pending:
            start = number
        pending = f"{pending} {line}" if pending else line
        if not pending.endswith((",", "|")):
            yield start, pending
            pending = ""
    if pending:
        yield start, pending


def tokenize(line_number, text):
    tokens, pos = [], 0
    while pos < len(text):
        if text[pos:].strip() == "":
            break
        match = TOKEN.match(text, pos)
        if not match:
            raise TemplateError(line_number, f"cannot read '{text[pos:].strip()}'")
        kind = match.lastgroup
        value = match.group(kind)
        if kind == "string":
            value = value[1:-1].replace('""', '"')
        tokens.append((kind, value))
        pos = match.end()
    return tokens


class Tokens:
    def __init__(self, line_number, text):
        self.line = line_number
        self.items = tokenize(line_number, text)
        self.pos = 0

    def error(self, message):
        return TemplateError(self.line, message)

    def more(self):
        return self.pos < len(self.items)

    def peek(self):
        return self.items[self.pos] if self.more() else (None, None)

    def take(self, what):
        if not self.more():
            raise self.error(f"{what} expected at the end of the line")
        token = self.items[self.pos]
        self.pos += 1
        return token

    def comma(self, next_what="more"):
        if not self.more():
            raise self.error(f"',' and {next_what} expected at the end of the line")
        kind, value = self.take("','")
        if (kind, value) != ("punct", ","):
            raise self.error(f"',' expected before '{value}'")

    def number(self, what, low, high):
        kind, value = self.take(what)
        if kind != "number":
            raise self.error(f"{what} expected, not '{value}'")
        n = int(value, 0)
        if n < low or n > high:
            raise self.error(f"{what} {value} is outside {low}..{high}")
        return n

    def string(self, what):
        kind, value = self.take(what)
        if kind != "string":
            raise self.error(f'{what} expected as "text", not \'{value}\'')
        encoded = value.encode("latin-1")
        return encoded

    def end(self):
        if self.more():
            raise self.error(f"unexpected '{self.peek()[1]}' at the end of the line")


def style_expression(tokens, styles, start, what):
    """NAME | 0x10 | NOT NAME ...: set bits in order, NOT clears them."""
    value = start
    while True:
        kind, text = tokens.take(what)
        clear = kind == "word" and text == "NOT"
        if clear:
            kind, text = tokens.take(what)
        if kind == "word":
            if text not in styles:
                raise tokens.error(f"unknown style name '{text}'")
            bits = styles[text]
        elif kind == "number":
            bits = int(text, 0)
            if bits < 0 or bits > 0xFFFFFFFF:
                raise tokens.error(f"style value {text} does not fit in 32 bits")
        else:
            raise tokens.error(f"{what} expected, not '{text}'")
        value = value & ~bits if clear else value | bits
        if tokens.peek() != ("punct", "|"):
            return value & 0xFFFFFFFF
        tokens.take("'|'")


def units(data):
    """A text as 16-bit units ending with a zero unit: each byte is one unit."""
    return b"".join(struct.pack("<H", b) for b in data) + b"\0\0"


def pad4(blob):
    return blob + b"\0" * (-len(blob) % 4)


class Dialog:
    def __init__(self, line, ident, extended, rect):
        self.line, self.id, self.extended, self.rect = line, ident, extended, rect
        self.style, self.exstyle, self.caption, self.font = 0, 0, b"", None
        self.controls = []

    def header(self, styles):
        style = self.style | (styles["DS_SETFONT"] if self.font else 0)
        if self.extended:
            blob = struct.pack("<HHIIIH4H", 1, 0xFFFF, 0, self.exstyle, style, len(self.controls), *self.rect)
        else:
            blob = struct.pack("<IIH4H", style, self.exstyle, len(self.controls), *self.rect)
        blob += b"\0\0" + b"\0\0" + units(self.caption)
        if self.font:
            size, face, weight, italic, charset = self.font
            blob += struct.pack("<H", size)
            if self.extended:
                blob += struct.pack("<HBB", weight, italic, charset)
            blob += units(face)
        return blob

    def control_record(self, control):
        text, ident, cls, style, rect, exstyle, help_id = control
        if self.extended:
            blob = struct.pack("<III4HI", help_id, exstyle, style, *rect, ident & 0xFFFFFFFF)
        else:
            blob = struct.pack("<II4HH", style, exstyle, *rect, ident & 0xFFFF)
        ordinal = ORDINAL_CLASSES.get(cls.lower())
        blob += struct.pack("<HH", 0xFFFF, ordinal) if ordinal else units(cls.encode("latin-1"))
        return blob + units(text) + b"\0\0"

    def compile(self, styles):
        blob = pad4(self.header(styles))
        for i, control in enumerate(self.controls):
            record = self.control_record(control)
            blob += pad4(record) if i + 1 < len(self.controls) else record
        return blob


def parse_control(tokens, dialog, styles):
    text = tokens.string("the control's text")
    tokens.comma()
    ident = tokens.number("control id", -1 if not dialog.extended else -(1 << 31),
                          0xFFFF if not dialog.extended else 0xFFFFFFFF)
    tokens.comma()
    kind, cls = tokens.take("control class")
    if kind not in ("string", "word") or not cls:
        raise tokens.error(f"control class expected, not '{cls}'")
    tokens.comma()
    style = style_expression(tokens, styles, styles["WS_CHILD"] | styles["WS_VISIBLE"], "control style")
    rect = []
    for what in ("x", "y", "width", "height"):
        tokens.comma(what)
        rect.append(tokens.number(what, 0, 0xFFFF))
    exstyle, help_id = 0, 0
    if tokens.more():
        tokens.comma()
        exstyle = style_expression(tokens, styles, 0, "extended style")
    if tokens.more():
        if not dialog.extended:
            raise tokens.error("a help id needs a DIALOGEX")
        tokens.comma()
        help_id = tokens.number("help id", 0, 0xFFFFFFFF)
    tokens.end()
    return (text, ident, cls, style, rect, exstyle, help_id)


def parse(path, text, styles):
    dialogs, dialog, in_body = [], None, False
    for line, statement in statements(text):
        tokens = Tokens(line, statement)
        kind, word = tokens.take("a statement")
        if dialog is None:
            if kind != "number":
                raise tokens.error(f"a dialog header 'ID DIALOG x, y, width, height' expected, not '{word}'")
            tokens.pos = 0
            ident = tokens.number("dialog id", 1, 0xFFFF)
            kind, keyword = tokens.take("DIALOG or DIALOGEX")
            if keyword not in ("DIALOG", "DIALOGEX"):
                raise tokens.error(f"DIALOG or DIALOGEX expected, not '{keyword}'")
            rect = [tokens.number("x", 0, 0xFFFF)]
            for what in ("y", "width", "height"):
                tokens.comma(what)
                rect.append(tokens.number(what, 0, 0xFFFF))
            tokens.end()
            dialog = Dialog(line, ident, keyword == "DIALOGEX", rect)
        elif not in_body:
            if word == "STYLE":
                dialog.style = style_expression(tokens, styles, 0, "dialog style")
            elif word == "EXSTYLE":
                dialog.exstyle = style_expression(tokens, styles, 0, "extended style")
            elif word == "CAPTION":
                dialog.caption = tokens.string("the caption")
            elif word == "FONT":
                size = tokens.number("point size", 1, 0xFFFF)
                tokens.comma()
                face = tokens.string("the typeface")
                weight, italic, charset = 0, 0, 0
                if tokens.more():
                    if not dialog.extended:
                        raise tokens.error("weight, italic and character set need a DIALOGEX")
                    tokens.comma()
                    weight = tokens.number("weight", 0, 0xFFFF)
                    tokens.comma()
                    italic = tokens.number("italic", 0, 0xFF)
                    tokens.comma()
                    charset = tokens.number("character set", 0, 0xFF)
                dialog.font = (size, face, weight, italic, charset)
            elif word == "BEGIN":
                in_body = True
            else:
                raise tokens.error(f"STYLE, EXSTYLE, CAPTION, FONT or BEGIN expected, not '{word}'")
            tokens.end()
        elif word == "END":
            tokens.end()
            dialogs.append(dialog)
            dialog, in_body = None, False
        elif word == "CONTROL":
            if len(dialog.controls) == 0xFFFF:
                raise tokens.error("a dialog holds at most 65535 controls")
            dialog.controls.append(parse_control(tokens, dialog, styles))
        else:
            raise tokens.error(f"CONTROL or END expected, not '{word}'")
    if dialog is not None:
        raise TemplateError(dialog.line, f"dialog {dialog.id} has no END")
    return dialogs


def write_include(path, compiled):
    lines = ["// Generated by cmake/CompileDialogTemplates.py from resources/dialogs/; do not edit."]
    for ident, source, blob in compiled:
        lines.append(f"// {source}")
        lines.append(f"const uint8_t DialogTemplate{ident}[] = {{")
        for i in range(0, len(blob), 16):
            lines.append("    " + ", ".join(f"0x{b:02X}" for b in blob[i:i + 16]) + ",")
        lines.append("};")
    lines.append("const DialogTemplateRow DialogTemplateRows[] = {")
    for ident, _, _ in compiled:
        lines.append(f"    {{{ident}, DialogTemplate{ident}, sizeof DialogTemplate{ident}}},")
    lines.append("};")
    out = Path(path)
    out.parent.mkdir(parents=True, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=out.parent, prefix=out.name + ".")
    try:
        with os.fdopen(fd, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(temp, out)
    except BaseException:
        os.unlink(temp)
        raise


def main(argv):
    if len(argv) < 4:
        print("usage: CompileDialogTemplates.py STYLES_HEADER OUTPUT SOURCE...", file=sys.stderr)
        return 2
    styles = read_styles(argv[1])
    compiled, seen, failed = [], {}, False
    for source in argv[3:]:
        try:
            text = Path(source).read_bytes().decode("latin-1")
            for dialog in parse(source, text, styles):
                if dialog.id in seen:
                    raise TemplateError(dialog.line, f"dialog {dialog.id} is also defined in {seen[dialog.id]}")
                seen[dialog.id] = f"{source}:{dialog.line}"
                compiled.append((dialog.id, Path(source).name, dialog.compile(styles)))
        except TemplateError as e:
            print(f"{source}:{e.line}: {e}", file=sys.stderr)
            failed = True
        except OSError as e:
            print(f"{source}: {e.strerror}", file=sys.stderr)
            failed = True
    if failed:
        return 1
    if not compiled:
        print("no dialog templates in the sources", file=sys.stderr)
        return 1
    write_include(argv[2], sorted(compiled))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
