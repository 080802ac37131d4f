#!/usr/bin/env python3
"""Walks a converted descriptor table and hands what it finds to the descriptor check.

Written from the table's layout, not from the code that writes it: the 8-word header gives
the string index and the information blocks; each information block gives the device,
qualifier and configuration of its speed, each a length word followed by the descriptor's
bytes (packed two a word, low byte first).

    usb_table_walk.py [--tshark] --table RECORD.ucf BLOCK.bin [--table ...]

For each block, the device, configuration and qualifier of each speed are written as the
answer files of a device set (fs-device.bin, fs-config.bin, ...) into a folder of their own,
and usb_descriptor_check.py checks them against the record. The string descriptors must be
well formed, and the device's manufacturer and product strings must decode to the record's
texts. Every problem is printed after the block's name; the exit status is 1 when there is
one, else 0.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import usb_descriptor_check  # noqa: E402  (the record reader)

TABLE_VERSION = 0x0112
HEADER_WORDS = 8


class Table:
    def __init__(self, data):
        if len(data) % 2:
            raise ValueError("odd byte count %d" % len(data))
        self.words = struct.unpack("<%dH" % (len(data) // 2), data)
        self.data = data

    def word(self, offset, what):
        if offset >= len(self.words):
            raise ValueError("%s: word offset %d beyond the table's %d words" % (what, offset, len(self.words)))
        return self.words[offset]

    def prefixed(self, offset, what):
        """The bytes of the length-prefixed descriptor at the word offset."""
        length = self.word(offset, what)
        start = 2 * (offset + 1)
        if start + length > len(self.data):
            raise ValueError("%s: %d bytes at word %d run past the table" % (what, length, offset))
        return self.data[start:start + length]

    def string(self, offset, what):
        head = self.word(offset, what)
        length, kind = head & 0xFF, head >> 8
        if kind != 3 or length < 2 or length % 2:
            raise ValueError("%s: word %d is no string descriptor header (0x%04X)" % (what, offset, head))
        units = [self.word(offset + 1 + i, what) for i in range((length - 2) // 2)]
        return "".join(chr(u) for u in units)


def walk(record_path, block_path, folder, problems):
    with open(block_path, "rb") as source:
        table = Table(source.read())
    record = usb_descriptor_check.read_record(record_path)
    if table.word(0, "header") != TABLE_VERSION:
        problems.append("header: version 0x%04X" % table.word(0, "header"))
    if table.word(1, "header") != HEADER_WORDS:
        problems.append("header: string index at %d" % table.word(1, "header"))
    count = table.word(HEADER_WORDS, "string index")
    strings = {}
    for index in range(1, count + 1):
        strings[index] = table.string(table.word(HEADER_WORDS + index, "string index"), "string %d" % index)

    infos = {"fs": table.word(2, "header"), "hs": table.word(3, "header")}
    if infos["fs"] == 0:
        problems.append("header: no full-speed information block")
    for prefix, info in infos.items():
        if info == 0:
            continue
        device_offset, qualifier_offset, config_offset = (table.word(info + i, prefix + " info") for i in range(3))
        device = table.prefixed(device_offset, prefix + " device")
        config = table.prefixed(config_offset, prefix + " configuration")
        answers = {"device": device, "config": config}
        if qualifier_offset:
            answers["qualifier"] = table.prefixed(qualifier_offset, prefix + " qualifier")
        if len(config) >= 4 and struct.unpack_from("<H", config, 2)[0] != len(config):
            problems.append("%s configuration: wTotalLength %d, length word %d"
                            % (prefix, struct.unpack_from("<H", config, 2)[0], len(config)))
        for what, data in answers.items():
            with open(os.path.join(folder, "%s-%s.bin" % (prefix, what)), "wb") as target:
                target.write(data)
        if len(device) == 18:
            for field, key in ((14, "vendorstring"), (15, "productstring")):
                wanted = record.get(key, "")
                got = strings.get(device[field], "") if device[field] else ""
                if got != wanted:
                    problems.append("%s device: string %d is %r, the record says %r" % (prefix, device[field], got, wanted))
            if device[16] and strings.get(device[16]) != "n/a":
                problems.append("%s device: serial number string %r" % (prefix, strings.get(device[16])))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tshark", action="store_true")
    parser.add_argument("--table", nargs=2, action="append", required=True, metavar=("RECORD", "BLOCK"))
    arguments = parser.parse_args()
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        check = [sys.executable, os.path.join(HERE, "usb_descriptor_check.py")]
        if arguments.tshark:
            check.append("--tshark")
        for number, (record_path, block_path) in enumerate(arguments.table):
            folder = os.path.join(scratch, str(number))
            os.mkdir(folder)
            problems = []
            try:
                walk(record_path, block_path, folder, problems)
            except ValueError as error:
                problems.append(str(error))
            for problem in problems:
                print("%s: %s" % (block_path, problem))
                failed = True
            if not problems:
                check += ["--device-set", record_path, folder]
        if "--device-set" in check:
            result = subprocess.run(check, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            sys.stdout.write(result.stdout)
            failed = failed or result.returncode != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
