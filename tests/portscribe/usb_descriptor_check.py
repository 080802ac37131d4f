#!/usr/bin/env python3
"""Checks a USB configuration descriptor set against the published layouts.

Written from the field tables of the USB 2.0 standard's framework chapter, the Interface
Association Descriptor ECN, USB Audio 1.0 and 2.0 (device class and formats documents),
USB MIDI 1.0 and DFU 1.1 -- not from the code that produced the bytes, so that a
misreading there does not hide here.

    usb_descriptor_check.py [--speed full|high] [--tshark] CONFIG.bin...

Each CONFIG.bin holds the bytes a device returns for GET_DESCRIPTOR(CONFIGURATION). Every
problem is printed on its own line, after the file's name; the exit status is 1 when there
is one, else 0. With --tshark the same bytes are also wrapped as answers to GET_DESCRIPTOR
requests in one usbmon capture, and tshark's decoding must agree (no malformed packet, no
expert error, the same descriptor lengths and types, totals and endpoints).
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

# Standard descriptor types (USB 2.0 table 9-5, IAD ECN).
DEVICE, CONFIGURATION, STRING, INTERFACE, ENDPOINT = 1, 2, 3, 4, 5
DEVICE_QUALIFIER, INTERFACE_ASSOCIATION = 6, 0x0B
CS_INTERFACE, CS_ENDPOINT = 0x24, 0x25
DFU_FUNCTIONAL = 0x21

AUDIO = 1
AC, AS, MIDISTREAMING = 1, 2, 3
IP_VERSION_02_00 = 0x20


class Problems:
    def __init__(self):
        self.items = []

    def add(self, offset, text):
        self.items.append("offset %d: %s" % (offset, text))


def u16(data, at):
    return data[at] | data[at + 1] << 8


def u24(data, at):
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def split_descriptors(data, problems):
    """(offset, bytes) of every descriptor; stops at the first length that cannot be right."""
    out = []
    at = 0
    while at < len(data):
        length = data[at]
        if length < 2:
            problems.add(at, "bLength %d is below 2" % length)
            break
        if at + length > len(data):
            problems.add(at, "bLength %d runs past the end (%d bytes left)" % (length, len(data) - at))
            break
        out.append((at, data[at:at + length]))
        at += length
    return out


class Interface:
    def __init__(self, offset, d):
        self.offset = offset
        self.number, self.alternate, self.endpoint_count = d[2], d[3], d[4]
        self.klass, self.subclass, self.protocol = d[5], d[6], d[7]
        self.endpoints = []  # (offset, standard endpoint bytes)
        self.class_specific = []  # (offset, bytes) of CS_INTERFACE descriptors
        self.class_endpoints = []  # (offset, bytes, owning endpoint address)
        self.others = []

    @property
    def audio20(self):
        return self.klass == AUDIO and self.protocol == IP_VERSION_02_00


def expect_length(problems, offset, d, wanted, what):
    if d[0] != wanted:
        problems.add(offset, "%s: bLength %d, the layout has %d" % (what, d[0], wanted))
        return False
    return True


def check_endpoint(problems, offset, d, interface, speed):
    audio10 = interface.klass == AUDIO and interface.subclass in (AS, MIDISTREAMING) and not interface.audio20
    wanted = 9 if audio10 else 7
    if not expect_length(problems, offset, d, wanted, "endpoint"):
        return
    address, attributes, size = d[2], d[3], u16(d, 4)
    if address & 0x70 or address & 0x0F == 0:
        problems.add(offset, "bEndpointAddress 0x%02X: reserved bits set or endpoint 0" % address)
    kind = attributes & 3
    if kind == 0:
        problems.add(offset, "an interface endpoint cannot be a control endpoint")
    if kind != 1 and attributes & 0x3C:
        problems.add(offset, "bmAttributes 0x%02X: synchronisation/usage bits on a non-isochronous endpoint" % attributes)
    payload = size & 0x7FF
    extra = (size >> 11) & 3
    if speed == "full":
        limit = {1: 1023, 2: 64, 3: 64}.get(kind, 64)
        if extra:
            problems.add(offset, "wMaxPacketSize 0x%04X: extra transactions at full speed" % size)
        if kind == 2 and payload not in (8, 16, 32, 64):
            problems.add(offset, "full-speed bulk wMaxPacketSize %d is not 8, 16, 32 or 64" % payload)
    else:
        limit = {1: 1024, 2: 512, 3: 1024}.get(kind, 512)
        if kind == 2 and payload != 512:
            problems.add(offset, "high-speed bulk wMaxPacketSize %d is not 512" % payload)
    if payload > limit:
        problems.add(offset, "wMaxPacketSize %d exceeds %d" % (payload, limit))
    interval = d[6]
    if kind == 1 and not 1 <= interval <= 16:
        problems.add(offset, "isochronous bInterval %d is outside 1..16" % interval)


def parse(data, speed, problems):
    descriptors = split_descriptors(data, problems)
    if not descriptors:
        problems.add(0, "no descriptor")
        return None
    offset, config = descriptors[0]
    if config[1] != CONFIGURATION or not expect_length(problems, offset, config, 9, "configuration"):
        problems.add(0, "the set does not start with a 9-byte configuration descriptor")
        return None
    if u16(config, 2) != len(data):
        problems.add(0, "wTotalLength %d, but the descriptors hold %d bytes" % (u16(config, 2), len(data)))
    if not config[7] & 0x80:
        problems.add(0, "bmAttributes 0x%02X: bit 7 must be set" % config[7])

    interfaces = []
    current = None
    current_endpoint = None
    associations = []
    for offset, d in descriptors[1:]:
        kind = d[1]
        if kind == INTERFACE:
            if expect_length(problems, offset, d, 9, "interface"):
                current = Interface(offset, d)
                interfaces.append(current)
                current_endpoint = None
        elif kind == ENDPOINT:
            if current is None:
                problems.add(offset, "endpoint before any interface")
                continue
            current.endpoints.append((offset, d))
            current_endpoint = d[2]
            check_endpoint(problems, offset, d, current, speed)
        elif kind == CS_INTERFACE:
            if current is None or current_endpoint is not None:
                problems.add(offset, "class-specific interface descriptor not directly after its interface")
                continue
            current.class_specific.append((offset, d))
        elif kind == CS_ENDPOINT:
            if current is None or current_endpoint is None:
                problems.add(offset, "class-specific endpoint descriptor without its endpoint")
                continue
            current.class_endpoints.append((offset, d, current_endpoint))
        elif kind == INTERFACE_ASSOCIATION:
            if expect_length(problems, offset, d, 8, "interface association"):
                associations.append((offset, d, len(interfaces)))
        elif kind == DFU_FUNCTIONAL:
            if current is None or current.klass != 0xFE:
                problems.add(offset, "DFU functional descriptor outside a DFU interface")
            elif expect_length(problems, offset, d, 9, "DFU functional"):
                if u16(d, 7) not in (0x0100, 0x0101, 0x011A):
                    problems.add(offset, "bcdDFUVersion 0x%04X" % u16(d, 7))
        else:
            problems.add(offset, "descriptor type 0x%02X has no place in a configuration" % kind)

    numbers = sorted({i.number for i in interfaces})
    if config[4] != len(numbers):
        problems.add(0, "bNumInterfaces %d, but %d interface numbers are used" % (config[4], len(numbers)))
    if numbers != list(range(len(numbers))):
        problems.add(0, "interface numbers %s are not 0..n-1" % numbers)
    addresses = {}
    for interface in interfaces:
        if interface.endpoint_count != len(interface.endpoints):
            problems.add(interface.offset, "bNumEndpoints %d, but %d endpoints follow"
                         % (interface.endpoint_count, len(interface.endpoints)))
        for offset, d in interface.endpoints:
            key = (interface.number, interface.alternate, d[2])
            if key in addresses:
                problems.add(offset, "endpoint 0x%02X twice in one alternate setting" % d[2])
            addresses[key] = offset
    for offset, d, first_index in associations:
        first, count = d[2], d[3]
        if count < 1 or first + count > len(numbers):
            problems.add(offset, "association of interfaces %d..%d outside the configuration" % (first, first + count - 1))
        following = [i.number for i in interfaces[first_index:] if i.alternate == 0][:1]
        if following != [first]:
            problems.add(offset, "association does not precede its first interface %d" % first)

    check_audio(interfaces, problems)
    check_midi(interfaces, problems)
    return descriptors


def check_audio(interfaces, problems):
    controls = [i for i in interfaces if i.klass == AUDIO and i.subclass == AC]
    entities = {}
    for control in controls:
        for offset, d in control.class_specific:
            if d[2] != 1:
                entities.setdefault(("id", d[3]), (offset, d, control))
    for control in controls:
        check_audio_control(control, interfaces, entities, problems)
    for interface in interfaces:
        if interface.klass == AUDIO and interface.subclass == AS:
            check_audio_streaming(interface, interfaces, entities, problems)


def check_audio_control(control, interfaces, entities, problems):
    if not control.class_specific or control.class_specific[0][1][2] != 1:
        problems.add(control.offset, "audio control interface without its header first")
        return
    offset, header = control.class_specific[0]
    total = sum(len(d) for _, d in control.class_specific)
    if control.audio20:
        if not expect_length(problems, offset, header, 9, "AC header 2.0"):
            return
        if u16(header, 3) != 0x0200:
            problems.add(offset, "bcdADC 0x%04X in a 2.0 function" % u16(header, 3))
    else:
        collection = header[7] if len(header) > 7 else 0
        if not expect_length(problems, offset, header, 8 + collection, "AC header 1.0"):
            return
        if u16(header, 3) != 0x0100:
            problems.add(offset, "bcdADC 0x%04X in a 1.0 function" % u16(header, 3))
        known = {i.number for i in interfaces if i.klass == AUDIO and i.subclass in (AS, MIDISTREAMING)}
        for number in header[8:8 + collection]:
            if number not in known:
                problems.add(offset, "baInterfaceNr %d is no streaming interface" % number)
    # 2.0 puts bCategory before wTotalLength.
    declared = u16(header, 6) if control.audio20 else u16(header, 5)
    if declared != total:
        problems.add(offset, "AC wTotalLength %d, the class-specific descriptors hold %d" % (declared, total))

    ids = set()
    for offset, d in control.class_specific[1:]:
        subtype = d[2]
        if d[3] == 0 or d[3] in ids:
            problems.add(offset, "entity id %d is 0 or used twice" % d[3])
        ids.add(d[3])
        layout = entity_layout(control.audio20, subtype, d)
        if layout is None:
            problems.add(offset, "AC subtype %d unknown" % subtype)
            continue
        wanted, sources = layout
        if not expect_length(problems, offset, d, wanted, "AC subtype %d" % subtype):
            continue
        for source in sources:
            if ("id", source) not in entities:
                problems.add(offset, "entity %d names source %d, which does not exist" % (d[3], source))
        if subtype == 6:
            source_channels = channels_of(entities, d[4])
            controls_size = 4 if control.audio20 else d[5]
            base = 6 if control.audio20 else 7
            channels = (len(d) - base) // controls_size - 1 if controls_size else -1
            if source_channels is not None and channels != source_channels:
                problems.add(offset, "feature unit has controls for %d channels, its source %d"
                             % (channels, source_channels))


def entity_layout(audio20, subtype, d):
    """(bLength, source ids) of a class-specific AC descriptor, from the class documents."""
    if not audio20:
        if subtype == 2:
            return 12, []
        if subtype == 3:
            return 9, [d[7]]
        if subtype == 6:
            size = d[5] if len(d) > 5 else 0
            if size == 0:
                return None
            return 7 + ((len(d) - 7) // size) * size, [d[4]]
        return None
    if subtype == 2:
        return 17, [d[7]]
    if subtype == 3:
        return 12, [d[7], d[8]]
    if subtype == 6:
        return 6 + ((len(d) - 6) // 4) * 4, [d[4]]
    if subtype == 0x0A:
        return 8, []
    if subtype == 0x0B:
        pins = d[4] if len(d) > 4 else 0
        return 7 + pins, list(d[5:5 + pins])
    return None


def channels_of(entities, entity_id, depth=0):
    entry = entities.get(("id", entity_id))
    if entry is None or depth > 32:
        return None
    _, d, control = entry
    if d[2] == 2:
        return d[8] if control.audio20 else d[7]
    if d[2] in (3, 6):
        return channels_of(entities, d[7] if d[2] == 3 else d[4], depth + 1)
    return None


def check_audio_streaming(interface, interfaces, entities, problems):
    if interface.alternate == 0:
        if interface.endpoints:
            problems.add(interface.offset, "alternate setting 0 of a streaming interface has endpoints")
        return
    cs = interface.class_specific
    if len(cs) < 2 or cs[0][1][2] != 1 or cs[1][1][2] != 2:
        problems.add(interface.offset, "streaming interface without AS general and format type descriptors")
        return
    (g_offset, general), (f_offset, fmt) = cs[0], cs[1]
    if interface.audio20:
        if not expect_length(problems, g_offset, general, 16, "AS general 2.0"):
            return
        channels = general[10]
        if not expect_length(problems, f_offset, fmt, 6, "format type I 2.0"):
            return
        subframe, bits, rates = fmt[4], fmt[5], []
    else:
        if not expect_length(problems, g_offset, general, 7, "AS general 1.0"):
            return
        if fmt[3] != 1:
            problems.add(f_offset, "format type %d is not type I" % fmt[3])
            return
        count = fmt[7]
        if not expect_length(problems, f_offset, fmt, 8 + 3 * count if count else 14, "format type I 1.0"):
            return
        channels, subframe, bits = fmt[4], fmt[5], fmt[6]
        rates = [u24(fmt, 8 + 3 * i) for i in range(count)] if count else [u24(fmt, 11)]
        if u16(general, 5) != 1:
            problems.add(g_offset, "wFormatTag %d is not PCM" % u16(general, 5))
    link = ("id", general[3])
    if link not in entities or entities[link][1][2] not in (2, 3):
        problems.add(g_offset, "bTerminalLink %d is no terminal" % general[3])
    else:
        terminal_channels = channels_of(entities, general[3])
        if terminal_channels is not None and terminal_channels != channels:
            problems.add(f_offset, "format has %d channels, its terminal %d" % (channels, terminal_channels))
    if subframe not in (1, 2, 3, 4) or not 1 <= bits <= 8 * subframe:
        problems.add(f_offset, "bSubframeSize %d with bBitResolution %d" % (subframe, bits))

    data = [(o, d) for o, d in interface.endpoints if d[3] & 0x30 != 0x10]
    feedback = [(o, d) for o, d in interface.endpoints if d[3] & 0x30 == 0x10 or (len(d) > 7 and d[7])]
    if len(data) < 1:
        problems.add(interface.offset, "streaming alternate setting without a data endpoint")
        return
    d_offset, endpoint = data[0]
    if endpoint[3] & 3 != 1:
        problems.add(d_offset, "audio data endpoint is not isochronous")
    cs_endpoints = [d for o, d, owner in interface.class_endpoints if owner == endpoint[2]]
    wanted = 8 if interface.audio20 else 7
    if len(cs_endpoints) != 1 or cs_endpoints[0][0] != wanted or cs_endpoints[0][2] != 1:
        problems.add(d_offset, "data endpoint needs one %d-byte EP_GENERAL descriptor" % wanted)
    if rates and not interface.audio20:
        per_frame = -(-max(rates) // 1000)
        if u16(endpoint, 4) & 0x7FF < per_frame * subframe * channels:
            problems.add(d_offset, "wMaxPacketSize %d below one frame of %d Hz (%d bytes)"
                         % (u16(endpoint, 4), max(rates), per_frame * subframe * channels))
    if not interface.audio20 and len(endpoint) == 9:
        synch = endpoint[8]
        kind = (endpoint[3] >> 2) & 3
        if synch:
            if kind != 1:
                problems.add(d_offset, "bSynchAddress set on an endpoint that is not asynchronous")
            partner = [d for o, d in interface.endpoints if d[2] == synch]
            if not partner:
                problems.add(d_offset, "bSynchAddress 0x%02X names no endpoint of the interface" % synch)
            elif (partner[0][2] ^ endpoint[2]) & 0x80 == 0:
                problems.add(d_offset, "the synch endpoint runs in the same direction as its data")
            elif len(partner[0]) == 9 and not 1 <= partner[0][7] <= 9:
                problems.add(d_offset, "synch endpoint bRefresh %d is outside 1..9" % partner[0][7])
    for f_off, fb in feedback:
        if fb is endpoint:
            continue
        if fb[3] & 3 != 1:
            problems.add(f_off, "feedback endpoint is not isochronous")


def check_midi(interfaces, problems):
    for interface in interfaces:
        if not (interface.klass == AUDIO and interface.subclass == MIDISTREAMING):
            continue
        cs = interface.class_specific
        if not cs or cs[0][1][2] != 1 or not expect_length(problems, cs[0][0], cs[0][1], 7, "MS header"):
            problems.add(interface.offset, "MIDI streaming interface without its MS header")
            continue
        offset, header = cs[0]
        total = sum(len(d) for _, d in cs) + sum(len(d) for _, d in interface.endpoints) + \
            sum(len(d) for _, d, _ in interface.class_endpoints)
        if u16(header, 5) != total:
            problems.add(offset, "MS wTotalLength %d, the descriptors hold %d" % (u16(header, 5), total))
        jacks = set()
        for j_offset, d in cs[1:]:
            if d[2] == 2:
                expect_length(problems, j_offset, d, 6, "MIDI IN jack")
            elif d[2] == 3:
                pins = d[5] if len(d) > 5 else 0
                expect_length(problems, j_offset, d, 7 + 2 * pins, "MIDI OUT jack")
            else:
                problems.add(j_offset, "MS subtype %d unknown" % d[2])
            jacks.add(d[4] if len(d) > 4 else None)
        for e_offset, d, _ in interface.class_endpoints:
            count = d[3] if len(d) > 3 else 0
            expect_length(problems, e_offset, d, 4 + count, "MS endpoint")
            for jack in d[4:4 + count]:
                if jack not in jacks:
                    problems.add(e_offset, "MS endpoint names jack %d, which does not exist" % jack)


# ---- tshark: the same bytes as a GET_DESCRIPTOR answer in a usbmon capture --------------

def usbmon_packet(urb_id, event, setup, data, status, length):
    """One record of LINKTYPE_USB_LINUX_MMAPPED (the 64-byte binary usbmon header)."""
    header = struct.pack("<QBBBBHccqiiII8siiII",
                         urb_id, ord(event), 2, 0x80, 1, 1,
                         b"\0" if setup else b"-", b"\0" if data else b"<",
                         0, 0, status, length, len(data),
                         setup or b"\0" * 8, 0, 0, 0, 0)
    return header + data


def write_capture(path, answers):
    records = []
    for urb_id, descriptor in enumerate(answers, 1):
        setup = struct.pack("<BBHHH", 0x80, 6, CONFIGURATION << 8, 0, len(descriptor))
        records += [usbmon_packet(urb_id, "S", setup, b"", -115, len(descriptor)),
                    usbmon_packet(urb_id, "C", None, descriptor, 0, len(descriptor))]
    with open(path, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 220))
        for record in records:
            out.write(struct.pack("<IIII", 0, 0, len(record), len(record)))
            out.write(record)


def tshark_check(checked):
    """checked: (bytes, descriptors, problems) of each file, answered in this order."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "descriptors.pcap")
        write_capture(path, [data for data, _, _ in checked])
        run = subprocess.run(["tshark", "-n", "-r", path, "-Y", "usb.urb_type == 'C'", "-T", "fields",
                              "-E", "separator=/t", "-E", "aggregator=,",
                              "-e", "usb.bLength", "-e", "usb.bDescriptorType", "-e", "_ws.malformed",
                              "-e", "_ws.expert.severity", "-e", "usb.wTotalLength", "-e", "usb.bNumInterfaces",
                              "-e", "usb.bEndpointAddress", "-e", "usb.wMaxPacketSize"],
                             capture_output=True, text=True, check=False)
    rows = [line.split("\t") for line in run.stdout.splitlines() if line.strip()]
    for index, (_, descriptors, problems) in enumerate(checked):
        if run.returncode != 0:
            problems.add(0, "tshark failed: " + run.stderr.strip())
        elif len(rows) != len(checked):
            problems.add(0, "tshark decoded %d answers instead of %d" % (len(rows), len(checked)))
        else:
            compare_with_tshark(rows[index], descriptors, problems)


def compare_with_tshark(row, descriptors, problems):
    lengths, types, malformed, severity, total, count, addresses, sizes = (row + [""] * 8)[:8]
    if malformed:
        problems.add(0, "tshark: malformed packet")
    # Expert severities: 0x00600000 warning, 0x00800000 error.
    for value in filter(None, severity.split(",")):
        if int(value, 0) >= 0x00800000:
            problems.add(0, "tshark: expert error")
    ours = [(d[0], d[1]) for _, d in descriptors]
    theirs = list(zip(numbers(lengths), numbers(types)))
    if ours != theirs:
        problems.add(0, "tshark reads the descriptors as %s, this check as %s" % (theirs, ours))
    config = descriptors[0][1]
    if numbers(total) != [u16(config, 2)] or numbers(count) != [config[4]]:
        problems.add(0, "tshark reads wTotalLength %s and bNumInterfaces %s" % (total, count))
    endpoints = [(d[2], u16(d, 4)) for _, d in descriptors if d[1] == ENDPOINT]
    if list(zip(numbers(addresses), numbers(sizes))) != endpoints:
        problems.add(0, "tshark reads the endpoints as %s, this check as %s"
                     % (list(zip(numbers(addresses), numbers(sizes))), endpoints))


def numbers(field):
    return [int(v, 0) for v in field.split(",") if v]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--speed", choices=("full", "high"), default="full")
    parser.add_argument("--tshark", action="store_true")
    parser.add_argument("files", nargs="+")
    arguments = parser.parse_args()
    results = []
    for name in arguments.files:
        with open(name, "rb") as source:
            data = source.read()
        problems = Problems()
        results.append((name, data, parse(data, arguments.speed, problems), problems))
    if arguments.tshark:
        tshark_check([(data, descriptors, problems) for _, data, descriptors, problems in results
                      if descriptors is not None])
    failed = False
    for name, _, _, problems in results:
        for item in problems.items:
            print("%s: %s" % (name, item))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
