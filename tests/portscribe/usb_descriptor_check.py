#!/usr/bin/env python3
"""Checks a USB configuration descriptor set against the published layouts.

Written from the field tables of the USB 2.0 standard's framework chapter, the Interface
Association Descriptor ECN, USB Audio 1.0 and 2.0 (device class and formats documents),
USB MIDI 1.0 and DFU 1.1 -- not from the code that produced the bytes, so that a
misreading there does not hide here.

    usb_descriptor_check.py [--speed full|high] [--tshark] CONFIG.bin...
    usb_descriptor_check.py [--tshark] --device-set RECORD.ucf FOLDER [--device-set ...]

Each CONFIG.bin holds the bytes a device returns for GET_DESCRIPTOR(CONFIGURATION). A device
set is the folder of what one device answers at each speed it runs at: fs-device.bin,
fs-config.bin and, for a high-speed device, fs-qualifier.bin and the three hs-*.bin; the
device, qualifier and configuration are checked each and against each other, and what they
describe (ids, power, channel counts, rates, resolutions, MIDI ports, DFU settings,
endpoints) must be what the configuration file RECORD.ucf asks for.

Every problem is printed on its own line, after the file's name; the exit status is 1 when
there is one, else 0. With --tshark the same bytes are also wrapped as answers to
GET_DESCRIPTOR requests in one usbmon capture, and tshark's decoding must agree (no
malformed packet, no expert error, the same descriptor lengths and types, totals, endpoints,
device fields, associations, channel counts, rates and resolutions).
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
        self.dfu_functional = []  # (offset, bytes)

    @property
    def audio20(self):
        return self.klass == AUDIO and self.protocol == IP_VERSION_02_00


def expect_length(problems, offset, d, wanted, what):
    if d[0] != wanted:
        problems.add(offset, "%s: bLength %d, the layout has %d" % (what, d[0], wanted))
        return False
    return True


def check_endpoint(problems, offset, d, interface, speed, exceptions):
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
        if kind == 2 and payload != 512 and exceptions.get(address) != payload:
            problems.add(offset, "high-speed bulk wMaxPacketSize %d is not 512" % payload)
    if payload > limit:
        problems.add(offset, "wMaxPacketSize %d exceeds %d" % (payload, limit))
    interval = d[6]
    if kind == 1 and not 1 <= interval <= 16:
        problems.add(offset, "isochronous bInterval %d is outside 1..16" % interval)


class Parsed:
    def __init__(self, descriptors, interfaces, associations):
        self.descriptors = descriptors
        self.interfaces = interfaces
        self.associations = associations  # (offset, bytes, index of the next interface)


def parse(data, speed, problems, exceptions=None):
    """The configuration's descriptors, interfaces and associations, or None. exceptions:
    endpoint address -> a size that breaks the packet size rules on purpose."""
    exceptions = exceptions or {}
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
            check_endpoint(problems, offset, d, current, speed, exceptions)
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
                current.dfu_functional.append((offset, d))
                if u16(d, 7) not in (0x0100, 0x0101, 0x011A):
                    problems.add(offset, "bcdDFUVersion 0x%04X" % u16(d, 7))
                if d[2] & 0xF0:
                    problems.add(offset, "DFU bmAttributes 0x%02X: reserved bits set" % d[2])
                if u16(d, 5) == 0:
                    problems.add(offset, "DFU wTransferSize 0")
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

    check_associations(interfaces, associations, problems)
    check_dfu(interfaces, problems)
    check_audio(interfaces, problems)
    check_midi(interfaces, problems)
    return Parsed(descriptors, interfaces, associations)


def check_associations(interfaces, associations, problems):
    """IAD ECN: ranges that do not overlap, a function class that is its first interface's; and
    an audio 2.0 function (Audio 2.0, 4.6) always inside one association of protocol 0x20."""
    covered = {}
    for offset, d, _ in associations:
        first, count = d[2], d[3]
        for number in range(first, first + count):
            if number in covered:
                problems.add(offset, "interface %d in two associations" % number)
            covered[number] = d
        leading = [i for i in interfaces if i.number == first and i.alternate == 0]
        if leading and leading[0].klass != d[4]:
            problems.add(offset, "bFunctionClass %d, its first interface has class %d" % (d[4], leading[0].klass))
    for interface in interfaces:
        if interface.klass != AUDIO or not interface.audio20 or interface.alternate != 0:
            continue
        association = covered.get(interface.number)
        if association is None or association[6] != IP_VERSION_02_00:
            problems.add(interface.offset, "audio 2.0 interface %d outside an association of protocol 0x20"
                         % interface.number)


def check_dfu(interfaces, problems):
    """DFU 1.1: every DFU interface setting carries one functional descriptor; a runtime
    interface (protocol 1) has one setting; a device in DFU mode (protocol 2) offers nothing
    but the DFU interface, whose settings may name further targets with protocol 1 or 2."""
    dfu = [i for i in interfaces if i.klass == 0xFE]
    for interface in dfu:
        if interface.subclass != 1 or interface.protocol not in (1, 2):
            problems.add(interface.offset, "DFU subclass %d protocol %d" % (interface.subclass, interface.protocol))
        if len(interface.dfu_functional) != 1:
            problems.add(interface.offset, "DFU interface setting with %d functional descriptors"
                         % len(interface.dfu_functional))
        if interface.endpoints:
            problems.add(interface.offset, "DFU interface with endpoints")
    mode = [i for i in dfu if i.protocol == 2 and i.alternate == 0]
    if mode and len(dfu) != len(interfaces):
        problems.add(mode[0].offset, "a DFU-mode configuration with other interfaces")
    if not mode and len({i.number for i in dfu}) != len(dfu):
        problems.add(dfu[0].offset, "a DFU runtime interface with alternate settings")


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
        # Audio 2.0: terminals take their clock from a clock entity, selector pins are clocks.
        clocks = []
        if control.audio20 and subtype in (2, 3):
            clocks = [d[7] if subtype == 2 else d[8]]
        elif control.audio20 and subtype == 0x0B:
            clocks = list(d[5:5 + d[4]])
        for clock in clocks:
            entry = entities.get(("id", clock))
            if entry is not None and entry[1][2] not in (0x0A, 0x0B, 0x0C):
                problems.add(offset, "entity %d takes its clock from %d, which is no clock entity" % (d[3], clock))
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


# ---- device sets: device, qualifier and configuration of each speed against the record ----

# The controllers a record names (ChipID): high speed, implicit feedback, explicit feedback
# endpoint; all share the endpoint map below.
CONTROLLERS = {0xCA00: (False, False, 0x82), 0xCA01: (True, False, 0x82), 0xCA02: (False, False, 0),
               0xCA03: (True, False, 0), 0xCA04: (False, True, 0), 0xCA05: (True, True, 0)}
AUDIO_IN_EP, AUDIO_OUT_EP, MIDI_IN_EP, MIDI_OUT_EP, RPC_IN_EP, RPC_OUT_EP = 0x81, 0x02, 0x83, 0x03, 0x84, 0x04
RATE_BITS = [(0x001, 32000), (0x002, 44100), (0x004, 48000), (0x010, 88200), (0x020, 96000), (0x080, 176400),
             (0x100, 192000)]


def read_record(path):
    """The key=value lines of a configuration file: numbers as numbers, quoted texts without
    their quotes (the check only asks whether a text is empty)."""
    record = {}
    with open(path, "rb") as source:
        for line in source.read().decode("latin-1").splitlines():
            line = line.strip()
            if not line or line[0] in ";[" or "=" not in line:
                continue
            key, value = (part.strip() for part in line.split("=", 1))
            if value.startswith('"'):
                record[key.lower()] = value[1:-1]
            else:
                record[key.lower()] = int(value, 16) if value.lower().startswith("0x") else int(value)
    return record


class Expected:
    """What the record asks of the device at one speed."""

    def __init__(self, record, speed):
        def get(key):
            return record.get(key.lower(), 0)
        high_speed_chip, implicit, feedback = CONTROLLERS[get("ChipID")]
        high = speed == "high"
        dfu_mode = get("DfuType") == 2
        plain = not high_speed_chip and get("DfuType") == 0 and get("BulkType") == 0
        self.bcd_usb = 0x0101 if plain else 0x0200
        self.device_class = (0, 0, 0) if plain and not high else (0xEF, 2, 1)
        self.vendor, self.release = get("VendorID"), get("VersionNo")
        product, hs_product = get("ProductID"), get("HsProductID") or get("ProductID")
        if not high_speed_chip:
            hs_product = product
        if dfu_mode:
            product = get("DfuProductID") or product
            if high_speed_chip:
                hs_product = get("DfuHsProductID") or hs_product
        self.product = hs_product if high else product
        self.serial = bool(get("EnableSerno"))
        self.power = (0x80, (get("BusPower") + 1) // 2) if get("IsBusPowered") else (0xC0, 0)
        self.endpoints = set()
        self.dfu_alternates = 0
        self.audio = {}  # direction -> (channels, bits, rates)
        self.midi = None  # (IN ports, OUT ports, IN endpoint size, OUT endpoint size)
        self.dfu_transfer_sizes = []
        self.exceptions = {}
        if dfu_mode:
            self.dfu_alternates = min(max(get("DfuAltCount"), 1), 8)
        else:
            self.dfu_alternates = 1 if get("DfuType") == 1 else 0
        self.dfu_transfer_sizes = [get("DfuTfrSize%02u" % row) for row in range(self.dfu_alternates)]
        if dfu_mode:
            return
        if get("BulkType") == 1:
            self.endpoints |= {RPC_IN_EP, RPC_OUT_EP}
        prefix = "AudioHi" if high else "AudioLo"
        rates = [hz for bit, hz in RATE_BITS if get(prefix + "Rate") & bit]
        channels_in, channels_out, bits = get(prefix + "In"), get(prefix + "Out"), get(prefix + "Bits")
        if rates and (channels_in or channels_out):
            for direction, channels, address in (("in", channels_in, AUDIO_IN_EP), ("out", channels_out, AUDIO_OUT_EP)):
                if channels:
                    self.audio[direction] = (channels, bits, rates)
                    self.endpoints.add(address)
            if channels_out and feedback and not implicit:
                self.endpoints.add(feedback)
        ports_in, ports_out = min(get("MidiInChn"), 16), min(get("MidiOutChn"), 16)
        if ports_in or ports_out:
            size_out = 512 if high else 64
            if high and get("LegacyWin7"):
                # Older Windows hosts need it, though a high-speed bulk endpoint should take 512.
                size_out = 256
                self.exceptions[MIDI_OUT_EP] = size_out
            self.midi = (ports_in, ports_out, (512 if high else 64) if ports_in else None,
                         size_out if ports_out else None)
            self.endpoints |= {MIDI_IN_EP} if ports_in else set()
            self.endpoints |= {MIDI_OUT_EP} if ports_out else set()


def is_bcd(value):
    return all((value >> shift) & 0xF <= 9 for shift in (0, 4, 8, 12))


def check_device(problems, d, expected, high):
    """USB 2.0 9.6.1 and the record's identity."""
    if len(d) != 18 or d[0] != 18 or d[1] != DEVICE:
        problems.add(0, "not an 18-byte device descriptor")
        return
    bcd = u16(d, 2)
    if not is_bcd(bcd) or bcd < 0x0100 or (high and bcd < 0x0200):
        problems.add(2, "bcdUSB 0x%04X" % bcd)
    if d[7] not in (8, 16, 32, 64) or (high and d[7] != 64):
        problems.add(7, "bMaxPacketSize0 %d" % d[7])
    if d[17] != 1:
        problems.add(17, "bNumConfigurations %d, the device has one configuration" % d[17])
    if not d[14] or not d[15]:
        problems.add(14, "no manufacturer or product string")
    if bool(d[16]) != expected.serial:
        problems.add(16, "iSerialNumber %d, the record %s a serial number" % (d[16], "asks for" if expected.serial
                                                                             else "has no"))
    found = (bcd, (d[4], d[5], d[6]), u16(d, 8), u16(d, 10), u16(d, 12))
    wanted = (expected.bcd_usb, expected.device_class, expected.vendor, expected.product, expected.release)
    if found != wanted:
        problems.add(0, "device (bcdUSB, class, vendor, product, release) %s, the record %s" % (found, wanted))


def check_qualifier(problems, q, other_device):
    """USB 2.0 9.6.2: what the device would be at the other speed."""
    if len(q) != 10 or q[0] != 10 or q[1] != DEVICE_QUALIFIER:
        problems.add(0, "not a 10-byte device qualifier")
        return
    if u16(q, 2) < 0x0200 or q[9] != 0:
        problems.add(2, "qualifier bcdUSB 0x%04X or bReserved %d" % (u16(q, 2), q[9]))
    if other_device is not None and (list(q[2:8]) != list(other_device[2:8]) or q[8] != other_device[17]):
        problems.add(0, "the qualifier does not describe the device at the other speed")


def decoded_audio(parsed):
    """direction -> (channels, bits, rates) of each audio streaming alternate setting; 2.0 keeps
    its rates behind the clock source, so they come out empty there."""
    out = {}
    for interface in parsed.interfaces:
        cs = interface.class_specific
        if interface.klass != AUDIO or interface.subclass != AS or interface.alternate == 0 or len(cs) < 2:
            continue
        data = [d for _, d in interface.endpoints if d[3] & 0x30 != 0x10]
        if not data:
            continue
        general, fmt = cs[0][1], cs[1][1]
        direction = "in" if data[0][2] & 0x80 else "out"
        if interface.audio20:
            out[direction] = (general[10], fmt[5], [])
        else:
            count = fmt[7]
            out[direction] = (fmt[4], fmt[6], [u24(fmt, 8 + 3 * i) for i in range(count)])
    return out


def check_against_record(problems, parsed, expected, high):
    config = parsed.descriptors[0][1]
    if (config[7], config[8]) != expected.power:
        problems.add(7, "bmAttributes/bMaxPower %s, the record %s" % ((config[7], config[8]), expected.power))
    audio = decoded_audio(parsed)
    wanted_audio = {k: (c, b, [] if high else r) for k, (c, b, r) in expected.audio.items()}
    if audio != wanted_audio:
        problems.add(0, "audio (channels, bits, rates) %s, the record %s" % (audio, wanted_audio))
    for interface in parsed.interfaces:
        # 2.0 data endpoints must carry one microframe at the highest rate the record selects.
        if interface.audio20 and interface.subclass == AS and interface.alternate and interface.endpoints:
            _, d = interface.endpoints[0]
            direction = "in" if d[2] & 0x80 else "out"
            if direction in expected.audio:
                channels, bits, rates = expected.audio[direction]
                need = -(-max(rates) // 8000) * ((bits + 7) // 8) * channels
                if u16(d, 4) & 0x7FF < need:
                    problems.add(interface.offset, "wMaxPacketSize %d below one microframe (%d bytes)"
                                 % (u16(d, 4), need))
    endpoints = {d[2] for i in parsed.interfaces for _, d in i.endpoints}
    if endpoints != expected.endpoints:
        problems.add(0, "endpoints %s, the record %s" % (sorted(endpoints), sorted(expected.endpoints)))
    midi = None
    for interface in parsed.interfaces:
        if interface.klass == AUDIO and interface.subclass == MIDISTREAMING:
            jacks = [d for _, d in interface.class_specific[1:]]
            embedded_out = sum(1 for d in jacks if d[2] == 3 and d[3] == 1)
            embedded_in = sum(1 for d in jacks if d[2] == 2 and d[3] == 1)
            sizes = {d[2]: u16(d, 4) for _, d in interface.endpoints}
            midi = (embedded_out, embedded_in, sizes.get(MIDI_IN_EP), sizes.get(MIDI_OUT_EP))
    if midi != expected.midi:
        problems.add(0, "MIDI (IN ports, OUT ports, IN size, OUT size) %s, the record %s" % (midi, expected.midi))
    dfu = [i for i in parsed.interfaces if i.klass == 0xFE]
    if len(dfu) != expected.dfu_alternates or len({i.number for i in dfu}) > 1:
        problems.add(0, "%d DFU interface settings, the record asks for %d" % (len(dfu), expected.dfu_alternates))
    sizes = [u16(d, 5) for i in dfu for _, d in i.dfu_functional]
    if sizes != expected.dfu_transfer_sizes:
        problems.add(0, "DFU wTransferSize %s, the record %s" % (sizes, expected.dfu_transfer_sizes))


def read_answer(folder, prefix, what):
    """The bytes of one answer file, or None when the folder has none."""
    path = os.path.join(folder, "%s-%s.bin" % (prefix, what))
    if not os.path.exists(path):
        return None
    with open(path, "rb") as source:
        return source.read()


class Answer:
    """One descriptor a device set answers, with what the check found in it."""

    def __init__(self, name, kind, data, device, expected=None):
        self.name, self.kind, self.data, self.device, self.expected = name, kind, data, device, expected
        self.problems = Problems()
        self.parsed = None


def check_device_set(record_path, folder, device_address):
    """The answers of the set in the folder, each checked; device_address: the first usbmon
    address the set's speeds may take."""
    record = read_record(record_path)
    chip = CONTROLLERS.get(record.get("chipid", 0))
    if chip is None:
        answer = Answer(record_path, None, b"", 0)
        answer.problems.add(0, "ChipID names no controller")
        return [answer]
    answers = []
    devices = {prefix: read_answer(folder, prefix, "device") for prefix in ("fs", "hs")}
    if (devices["hs"] is not None) != chip[0] or devices["fs"] is None:
        answer = Answer(folder, None, b"", 0)
        answer.problems.add(0, "the folder's devices do not match a %s-speed controller"
                            % ("high" if chip[0] else "full"))
        return [answer]
    for prefix, speed in (("fs", "full"), ("hs", "high")):
        if devices[prefix] is None:
            continue
        expected = Expected(record, speed)
        high = speed == "high"
        name = os.path.join(folder, prefix + "-")
        device = Answer(name + "device.bin", DEVICE, devices[prefix], device_address, expected)
        check_device(device.problems, device.data, expected, high)
        config = Answer(name + "config.bin", CONFIGURATION, read_answer(folder, prefix, "config") or b"",
                        device_address, expected)
        config.parsed = parse(config.data, speed, config.problems, expected.exceptions)
        if config.parsed is not None:
            check_against_record(config.problems, config.parsed, expected, high)
            if config.parsed.associations and tuple(device.data[4:7]) != (0xEF, 2, 1):
                device.problems.add(4, "associations in the configuration need device class 0xEF/2/1")
        answers += [device, config]
        qualifier = read_answer(folder, prefix, "qualifier")
        if (qualifier is not None) != chip[0]:
            answer = Answer(name + "qualifier.bin", None, b"", 0)
            answer.problems.add(0, "a full-speed-only device answers no qualifier" if qualifier is not None
                                else "a high-speed device needs a qualifier")
            answers.append(answer)
        elif qualifier is not None:
            answer = Answer(name + "qualifier.bin", DEVICE_QUALIFIER, qualifier, device_address)
            check_qualifier(answer.problems, qualifier, devices["hs" if prefix == "fs" else "fs"])
            answers.append(answer)
        device_address += 1
    return answers


# ---- tshark: the same bytes as GET_DESCRIPTOR answers in a usbmon capture ---------------

TSHARK_FIELDS = ["usb.bLength", "usb.bDescriptorType", "_ws.malformed", "_ws.expert.severity",
                 "usb.wTotalLength", "usb.bNumInterfaces", "usb.bEndpointAddress", "usb.wMaxPacketSize",
                 "usb.bcdUSB", "usb.bDeviceClass", "usb.idVendor", "usb.idProduct", "usb.bMaxPacketSize0",
                 "usb.bNumConfigurations", "usb.bFirstInterface", "usb.bInterfaceCount",
                 "usbaudio.as_if_ft.bNrChannels", "usbaudio.as_if_gen.bNrChannels", "usbaudio.as_if_ft.tSamFreq",
                 "usbaudio.as_if_ft.bBitResolution"]


def usbmon_packet(urb_id, event, setup, data, status, length, device):
    """One record of LINKTYPE_USB_LINUX_MMAPPED (the 64-byte binary usbmon header)."""
    header = struct.pack("<QBBBBHccqiiII8siiII",
                         urb_id, ord(event), 2, 0x80, device, 1,
                         b"\0" if setup else b"-", b"\0" if data else b"<",
                         0, 0, status, length, len(data),
                         setup or b"\0" * 8, 0, 0, 0, 0)
    return header + data


def write_capture(path, answers):
    """answers: (descriptor type, bytes, device address) of each GET_DESCRIPTOR answer."""
    records = []
    for urb_id, (kind, descriptor, device) in enumerate(answers, 1):
        setup = struct.pack("<BBHHH", 0x80, 6, kind << 8, 0, len(descriptor))
        records += [usbmon_packet(urb_id, "S", setup, b"", -115, len(descriptor), device),
                    usbmon_packet(urb_id, "C", None, descriptor, 0, len(descriptor), device)]
    with open(path, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 220))
        for record in records:
            out.write(struct.pack("<IIII", 0, 0, len(record), len(record)))
            out.write(record)


def tshark_check(answers):
    """answers: (descriptor type, bytes, device address, compare, problems) in capture order;
    compare takes tshark's fields of that answer (name -> text)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "descriptors.pcap")
        write_capture(path, [(kind, data, device) for kind, data, device, _, _ in answers])
        command = ["tshark", "-n", "-r", path, "-Y", "usb.urb_type == 'C'", "-T", "fields",
                   "-E", "separator=/t", "-E", "aggregator=,"]
        for field in TSHARK_FIELDS:
            command += ["-e", field]
        run = subprocess.run(command, capture_output=True, text=True, check=False)
    rows = [dict(zip(TSHARK_FIELDS, line.split("\t") + [""] * len(TSHARK_FIELDS)))
            for line in run.stdout.splitlines() if line.strip()]
    for index, (_, _, _, compare, problems) in enumerate(answers):
        if run.returncode != 0:
            problems.add(0, "tshark failed: " + run.stderr.strip())
        elif len(rows) != len(answers):
            problems.add(0, "tshark decoded %d answers instead of %d" % (len(rows), len(answers)))
        else:
            compare(rows[index])


def numbers(field):
    return [int(v, 0) for v in field.split(",") if v]


def compare_common(row, ours, problems):
    if row["_ws.malformed"]:
        problems.add(0, "tshark: malformed packet")
    # Expert severities: 0x00600000 warning, 0x00800000 error.
    for value in filter(None, row["_ws.expert.severity"].split(",")):
        if int(value, 0) >= 0x00800000:
            problems.add(0, "tshark: expert error")
    theirs = list(zip(numbers(row["usb.bLength"]), numbers(row["usb.bDescriptorType"])))
    if ours != theirs:
        problems.add(0, "tshark reads the descriptors as %s, this check as %s" % (theirs, ours))


def compare_configuration(row, problems, parsed, expected=None):
    descriptors = parsed.descriptors
    compare_common(row, [(d[0], d[1]) for _, d in descriptors], problems)
    config = descriptors[0][1]
    if numbers(row["usb.wTotalLength"]) != [u16(config, 2)] or numbers(row["usb.bNumInterfaces"]) != [config[4]]:
        problems.add(0, "tshark reads wTotalLength %s and bNumInterfaces %s"
                     % (row["usb.wTotalLength"], row["usb.bNumInterfaces"]))
    endpoints = [(d[2], u16(d, 4)) for _, d in descriptors if d[1] == ENDPOINT]
    theirs = list(zip(numbers(row["usb.bEndpointAddress"]), numbers(row["usb.wMaxPacketSize"])))
    if theirs != endpoints:
        problems.add(0, "tshark reads the endpoints as %s, this check as %s" % (theirs, endpoints))
    associations = [(d[2], d[3]) for _, d, _ in parsed.associations]
    theirs = list(zip(numbers(row["usb.bFirstInterface"]), numbers(row["usb.bInterfaceCount"])))
    if theirs != associations:
        problems.add(0, "tshark reads the associations as %s, this check as %s" % (theirs, associations))
    if expected is None:
        return
    channels = sorted(numbers(row["usbaudio.as_if_ft.bNrChannels"]) + numbers(row["usbaudio.as_if_gen.bNrChannels"]))
    wanted = sorted(c for c, _, _ in expected.audio.values())
    if channels != wanted:
        problems.add(0, "tshark reads channel counts %s, the record has %s" % (channels, wanted))
    # Audio 2.0 formats list no rates: the clock source answers for them.
    rates = sorted(numbers(row["usbaudio.as_if_ft.tSamFreq"]))
    wanted = [] if any(i.audio20 for i in parsed.interfaces) else \
        sorted(r for _, _, direction_rates in expected.audio.values() for r in direction_rates)
    if rates != wanted:
        problems.add(0, "tshark reads rates %s, the record has %s" % (rates, wanted))
    bits = sorted(set(numbers(row["usbaudio.as_if_ft.bBitResolution"])))
    wanted = sorted({b for _, b, _ in expected.audio.values()})
    if bits != wanted:
        problems.add(0, "tshark reads resolutions %s, the record has %s" % (bits, wanted))
    if {a for a in numbers(row["usb.bEndpointAddress"])} != expected.endpoints:
        problems.add(0, "tshark reads endpoint addresses %s, the record has %s"
                     % (row["usb.bEndpointAddress"], sorted(expected.endpoints)))


def compare_device(row, problems, data, expected=None):
    compare_common(row, [(data[0], data[1])], problems)
    fields = ["usb.bcdUSB", "usb.bDeviceClass", "usb.bMaxPacketSize0", "usb.bNumConfigurations"]
    ours = [u16(data, 2), data[4], data[7], data[8 if data[1] == DEVICE_QUALIFIER else 17]]
    if data[1] == DEVICE:
        fields += ["usb.idVendor", "usb.idProduct"]
        ours += [u16(data, 8), u16(data, 10)]
    theirs = [numbers(row[f]) for f in fields]
    if theirs != [[v] for v in ours]:
        problems.add(0, "tshark reads %s as %s, this check as %s" % (fields, theirs, ours))
    if expected is not None and data[1] == DEVICE and \
            (numbers(row["usb.idVendor"]), numbers(row["usb.idProduct"])) != ([expected.vendor], [expected.product]):
        problems.add(0, "tshark reads vendor/product %s/%s, the record has 0x%04X/0x%04X"
                     % (row["usb.idVendor"], row["usb.idProduct"], expected.vendor, expected.product))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--speed", choices=("full", "high"), default="full")
    parser.add_argument("--tshark", action="store_true")
    parser.add_argument("--device-set", nargs=2, action="append", default=[], metavar=("RECORD", "FOLDER"))
    parser.add_argument("files", nargs="*")
    arguments = parser.parse_args()
    if not arguments.files and not arguments.device_set:
        parser.error("no configuration file and no device set")
    answers = []
    for name in arguments.files:
        with open(name, "rb") as source:
            answer = Answer(name, CONFIGURATION, source.read(), 1)
        answer.parsed = parse(answer.data, arguments.speed, answer.problems)
        answers.append(answer)
    device_address = 2
    for record_path, folder in arguments.device_set:
        answers += check_device_set(record_path, folder, device_address)
        device_address += 2
    if arguments.tshark:
        capture = []
        for answer in answers:
            if answer.kind == CONFIGURATION and answer.parsed is not None:
                compare = lambda row, a=answer: compare_configuration(row, a.problems, a.parsed, a.expected)
            elif answer.kind in (DEVICE, DEVICE_QUALIFIER) and len(answer.data) == answer.data[0]:
                compare = lambda row, a=answer: compare_device(row, a.problems, a.data, a.expected)
            else:
                continue
            capture.append((answer.kind, answer.data, answer.device, compare, answer.problems))
        if capture:
            tshark_check(capture)
    failed = False
    for answer in answers:
        for item in answer.problems.items:
            print("%s: %s" % (answer.name, item))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
