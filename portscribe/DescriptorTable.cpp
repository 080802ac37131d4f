/*
 * Writes a descriptor set as assembler source: eight header words, then strings, audio control
 * tables, device and qualifier descriptors, Microsoft OS descriptors, configurations and an
 * information block per speed. Items refer to each other by word offset from the start of the
 * table. The writers therefore share a running word count, which has to advance by exactly what
 * the printed lines occupy, or later offsets point to the wrong place. WriteDescriptorTable drives
 * them and collects the body in its own buffer, because the header in front holds offsets known
 * only at the end.
 */
#include "portscribe/DescriptorTable.h"

#include "portscribe/AudioFunction.h"
#include "portscribe/DescriptorTableText.h"

#include <algorithm>

namespace qor::portscribe {
namespace {

constexpr uint32_t HeaderWords = 8;
constexpr uint8_t MsVendorCode = 0x4B; // 'K': the bRequest the host then uses

// Indexed by interface type code, in the order of InterfaceTypeLines in DescriptorEquates.cpp;
// with another order the comments in the table would contradict the equates.
constexpr const char* InterfaceTypeNames[] = {
    "USBIF_NONE", "USBIF_AUDIO_CONTROL", "USBIF_AUDIO_FEATURE", "USBIF_AUDIO_IN", "USBIF_AUDIO_OUT", "USBIF_MIDI_DUMMY",
    "USBIF_MIDI", "USBIF_DFU_RT",        "USBIF_DFU_MODE",      "USBIF_BLOCK",    "USBIF_BULK",      "USBIF_TYPE_COUNT",
};

// Where the items of one speed begin, for its information block.
struct SpeedOffsets {
    // Word offsets, with 0 for an item that is absent. No item can begin there, since the header
    // occupies words 0 to 7.
    uint32_t device = 0;
    uint32_t qualifier = 0;
    uint32_t configuration = 0;
    uint32_t controlTable = 0;
    uint32_t interfaceTable = 0;
};

// -1 stands for no interface, because 0 is a valid interface number.
int InterfaceNumberOf(const DESCINTERFACE* interface) {
    return interface != nullptr ? interface->InterfaceNumber() : -1;
}

uint32_t WriteControlTablesOf(const DESCCONFIG* config, const char* title, TextBuffer& text, uint32_t& words) {
    if (config == nullptr || config->AudioFunction() == nullptr)
        return 0;
    text.Print("%s", title);
    return config->WriteControlTables(text, words);
}

uint32_t WriteDevice(DESCDEVICE& device, const char* title, TextBuffer& text, uint32_t& words) {
    text.Print("\n;\n; %s Device Descriptor\n;\n; ", title);
    device.Describe(text);
    text.Print("\n;\n");
    // Taken before the write, so it points to the length in front of the bytes.
    const uint32_t offset = words;
    WriteLengthPrefixed(words, text, device.Bytes());
    return offset;
}

uint32_t WriteQualifier(DESCDEVQUAL& qualifier, const char* title, TextBuffer& text, uint32_t& words) {
    text.Print("\n;\n; %s Device Qualifier\n;\n", title);
    const uint32_t offset = words;
    WriteLengthPrefixed(words, text, qualifier.Bytes());
    return offset;
}

// The configuration's length word and its annotated dump; its offset.
uint32_t WriteConfiguration(const DESCCONFIG& config, bool highSpeed, TextBuffer& text, uint32_t& words) {
    text.Print(highSpeed ? "\n;\n; High-Speed Descriptors:\n;\n" : "\n;\n; Full-Speed Descriptors:\n;\n");
    // The dump goes into a buffer of its own: the length word comes before it, and the total is
    // known only after the tree has been walked.
    TextBuffer dump;
    const uint32_t total = static_cast<uint32_t>(DumpTree(dump, config, 0));
    const uint32_t offset = words;
    WriteWordLine(words, text, "", total);
    text.Append(dump.Text());
    if (total % 2 != 0)
        text.Print(" db 0 ; Appended Dummy to maintain WORD-Boundary\n");
    // An odd total is rounded up to cover the dummy byte: 201 bytes take 101 words.
    words += (total + 1) / 2;
    text.Print(highSpeed ? ";.. total Length: %u Bytes\n" : ";.. total Length: %u Bytes\n\n\n", total);
    return offset;
}

void WriteSpeed(const DESCCONFIG* config, bool highSpeed, SpeedOffsets& offsets, TextBuffer& text, uint32_t& words) {
    if (config == nullptr)
        return;
    offsets.configuration = WriteConfiguration(*config, highSpeed, text, words);
    text.Print(highSpeed ? "; High-Speed Interface-Table\n"
                         : "; Fullspeed Interface-Table (mapping Interface-Number to Interface-Type)\n");
    offsets.interfaceTable = words;
    WriteInterfaceTable(words, text, *config);
}

// The Microsoft OS 1.0 descriptors that bind WinUSB to the DFU and RPC interfaces; the offset of
// their table, 0 when no device has such an interface.
uint32_t WriteMsOsDescriptors(const DESCDEVICE& fullSpeed, const DESCDEVICE* highSpeed, TextBuffer& text,
                              uint32_t& words) {
    // The first letter is the speed, full or high; the second tells the RPC interface (b) from the
    // DFU interface (d).
    const int fb = InterfaceNumberOf(fullSpeed.RpcInterface());
    const int fd = InterfaceNumberOf(fullSpeed.DfuInterface());
    const int hb = highSpeed != nullptr ? InterfaceNumberOf(highSpeed->RpcInterface()) : -1;
    const int hd = highSpeed != nullptr ? InterfaceNumberOf(highSpeed->DfuInterface()) : -1;
    if (fb < 0 && fd < 0 && hb < 0 && hd < 0)
        return 0;

    text.Print("\n;\n; Microsoft Specific OS Descriptor Table for Bulk Interface\n;\n");
    const uint32_t stringOffset = words;
    text.Print(";DfuMsOsStringDesc:\n");
    text.Print("\tdb\t0x12, 0x03\t; String Descriptor, 0x12 Bytes\n");
    text.Print("\tdb\t'M',0, 'S',0, 'F',0, 'T',0, '1',0, '0',0, '0',0\t; MSFT100\n");
    text.Print("\tdb\t0x%02X, 0x00\t; Vendor Code 'K', Padding\n", MsVendorCode);
    // 0x12 bytes are 9 words: two bytes of header, fourteen of text, then the vendor code and its
    // padding.
    words += 9;

    const uint32_t featuresOffset = words;
    text.Print("\n;MsFeaturesDesc:\n");
    // 0x8E is 142 bytes, the 71 words added below: 10 bytes of header and the 0x84 bytes of the
    // property. Within the property the name takes 0x28 bytes and the GUID 0x4E, both with their
    // closing zero, so a name or GUID of another length changes its own length field, both totals
    // and the word count.
    text.Print("\tdw\t0x008E, 0x0000\t; dwLength\n");
    text.Print("\tdw\t0x0100\t\t; wVersion\n");
    text.Print("\tdw\t0x0005\t\t; Index\n");
    text.Print("\tdw\t0x0001\t\t; Count\n");
    text.Print("\tdw\t0x0084, 0x0000\t; dwSize\n");
    text.Print("\tdw\t0x0001, 0x0000\t; dwPropertyDataType: Stores a String\n");
    text.Print("\tdw\t0x0028\t\t; wPropertyNameLength\n");
    text.Print("\tdw\t'D','e','v','i','c','e','I','n','t','e','r','f','a','c','e','G','U','I','D',0\n");
    text.Print("\tdw\t0x004E, 0x0000\t; wPropertyDataLength\n");
    // The RPC interface's GUID when there is one at either speed, else the DFU interface's.
    if (fb >= 0 || hb >= 0)
        text.Print(
            "\tdw\t'{','7','2','b','7','f','c','1','c','-','2','4','8','5','-','2','4','8','5','-','8','1','e','4',"
            "'-','9','1','0','f','7','4','b','d','7','3','5','8','}',0\n");
    else
        text.Print(
            "\tdw\t'{','7','2','b','7','f','c','1','c','-','2','6','7','d','-','4','7','d','d','-','8','1','e','4',"
            "'-','9','1','0','f','7','4','b','d','7','3','5','8','}',0\n");
    words += 71;

    uint32_t fullSpeedCompat = 0;
    uint32_t highSpeedCompat = 0;
    if (fb >= 0 || fd >= 0) {
        fullSpeedCompat = words;
        WriteMsCompatIdDescriptor(words, text, fb, fd, "MsWinusbDescFs");
    }
    if (hb >= 0 || hd >= 0) {
        // When both interfaces have the same numbers at both speeds, one descriptor serves both.
        // With DFU as 0 and RPC as 1 at either speed, that saves 32 words.
        if (hb == fb && hd == fd) {
            highSpeedCompat = fullSpeedCompat;
        } else {
            highSpeedCompat = words;
            WriteMsCompatIdDescriptor(words, text, hb, hd, "MsWinusbDescHs");
        }
    }

    text.Print("\n;FullSpeed MSO Table:\n");
    // The header points to this table, not to the descriptors; a speed without such interfaces has
    // 0 in its entry.
    const uint32_t tableOffset = words;
    text.Print("\tdw\t%u\t; MSO String Descriptor\n", stringOffset);
    text.Print("\tdw\t%u\t; MsFeaturesDesc\n", featuresOffset);
    text.Print("\tdw\t%u\t; MsWinusbDescFs\n", fullSpeedCompat);
    text.Print("\tdw\t%u\t; MsWinusbDescHs\n", highSpeedCompat);
    words += 4;
    return tableOffset;
}

// The order of these ten words is fixed by the USBD_ equates in WriteEquates. Without a
// configuration or an audio function, the five audio words are 0.
void WriteInformationBlock(const char* title, const SpeedOffsets& offsets, const DESCCONFIG* config, TextBuffer& text,
                           uint32_t& words) {
    const USBAUDIOSTREAMINGNODE* audio = config != nullptr ? config->AudioFunction() : nullptr;
    text.Print("%s", title);
    text.Print("\tdw\t%u\t; DevDescOffset\n", offsets.device);
    text.Print("\tdw\t%u\t; DevQualOffset\n", offsets.qualifier);
    text.Print("\tdw\t%u\t; ConfDescOffset\n", offsets.configuration);
    text.Print("\tdw\t%u\t; CtlTableOffset\n", offsets.controlTable);
    text.Print("\tdw\t%u\t; ChnIN\n", audio != nullptr ? audio->InChannels() : 0);
    text.Print("\tdw\t%u\t; ChnOUT\n", audio != nullptr ? audio->OutChannels() : 0);
    text.Print("\tdw\t%u\t; BytesPerSample\n", audio != nullptr ? audio->BytesPerSample() : 0);
    text.Print("\tdw\t%u\t; 96 kHz\n", audio != nullptr && audio->IsDoubleSpeed() ? 1u : 0u);
    text.Print("\tdw\t%u\t; Use Feedback-Endpoint\n", audio != nullptr && audio->HasFeedbackEndpoint() ? 1u : 0u);
    text.Print("\tdw\t%u\t; IfTableOffset\n", offsets.interfaceTable);
    words += 10;
}

} // namespace

// A code past the names is shown as USBIF_NONE instead of reading beyond the array.
const char* InterfaceTypeName(UsbInterfaceType type) {
    return type < std::size(InterfaceTypeNames) ? InterfaceTypeNames[type] : "USBIF_NONE";
}

// Writes a count, one offset per string, then the strings. Starting at word 8 with three strings,
// the count is word 8, the offsets are words 9 to 11, and the first string begins at word 12; if
// that is "n/a", its length word and three characters put the second string at word 16.
void WriteStringTable(uint32_t& words, TextBuffer& text, const DescriptorStrings& strings) {
    const std::vector<StringEntry>& entries = strings.Entries();
    text.Print("\n;\n; StringDescriptorIndex\n; Word-Offsets from Beginning of USB-Descriptor-Table, starting with "
               "Descriptor Count\n;\n");
    text.Print("\tdw\t%u\n", static_cast<uint32_t>(entries.size()));
    ++words;
    uint32_t offset = words + static_cast<uint32_t>(entries.size());
    for (const StringEntry& entry : entries) {
        text.Print("\tdw\t%u\t; %s\n", offset, CommentText(entry.text).c_str());
        offset += 1 + static_cast<uint32_t>(entry.text.size());
        ++words;
    }
    text.Print("; String-Descriptor-Table:\n");
    for (const StringEntry& entry : entries) {
        text.Print("; String%02d: %s\n", entry.index, CommentText(entry.text).c_str());
        const size_t count = entry.text.size() + 1;
        for (size_t k = 0; k < count; ++k) {
            // The first word has the descriptor's length in the low byte and type 3 in the high
            // byte: "n/a" gives 2 * 3 + 2 = 8, hence 0x0308. The limit of 126 characters in
            // DescriptorSet.cpp keeps the length, at most 254, out of the high byte.
            const uint32_t word = k == 0 ? ((2 * static_cast<uint32_t>(entry.text.size()) + 2) | 0x0300)
                                         : static_cast<uint32_t>(entry.text[k - 1]);
            text.Print(k == 0 ? "\tdw\t0x%04X" : k % 8 == 0 ? "\n\tdw\t0x%04X" : ", 0x%04X", word);
        }
        text.Print("\n");
        words += static_cast<uint32_t>(count);
    }
    text.Print("\n");
}

void WriteInterfaceTable(uint32_t& words, TextBuffer& text, const DESCCONFIG& config) {
    const uint32_t interfaces = config.InterfaceCount();
    text.Print("\tdb\t%u\t; Number of Interfaces\n", interfaces);
    for (uint32_t number = 0; number < interfaces; ++number) {
        const UsbInterfaceType type = config.InterfaceTypeOf(static_cast<uint8_t>(number));
        text.Print("\tdb\t%u\t; %s\n", static_cast<uint32_t>(type), InterfaceTypeName(type));
    }
    if ((interfaces + 1) % 2 != 0)
        text.Print("\tdb\t0 ; Added to match WORD boundary\n");
    text.Print("\n");
    // The count byte plus one byte per interface, rounded up: two interfaces make 3 bytes, a
    // padding byte and so 2 words; three make 4 bytes and also 2 words.
    words += (interfaces + 2) / 2;
}

// At least one of the two numbers has to be 0 or more, as the callers check; a number of -1 simply
// matches no section.
void WriteMsCompatIdDescriptor(uint32_t& words, TextBuffer& text, int first, int second, const char* label) {
    const int last = std::max(first, second);
    // Sections run from interface 0 without gaps, so those of other interfaces get an empty
    // compatible ID. With interfaces 0 and 1 the length is 24 * 2 + 16 = 64 bytes.
    const uint32_t sections = static_cast<uint32_t>(last + 1);
    const uint32_t length = 24 * sections + 16;
    text.Print("\n;%s:\n", label);
    text.Print("\tdw\t0x%04X, 0x0000\t; dwLength\n", length);
    text.Print("\tdw\t0x0100\t\t; wVersion\n");
    text.Print("\tdw\t0x0004\t\t; Index\n");
    text.Print("\tdb\t0x%02X, 0,0,0,0,0,0,0\t; Count & Padding\n", sections);
    for (int i = 0; i <= last; ++i) {
        text.Print("\tdb\t0x%02X, 0x01\t\t; Interface # & Reserved\n", static_cast<uint32_t>(i));
        if (i == first || i == second)
            text.Print("\tdb\t'W', 'I', 'N', 'U', 'S', 'B', 0, 0\t; Compatible ID: 'WINUSB'\n");
        else
            text.Print("\tdb\t0,0,0,0,0,0,0,0\t; Compatible ID\n");
        text.Print("\tdb\t0,0,0,0,0,0,0,0\t; Secondard ID\n");
        text.Print("\tdb\t0,0,0,0,0,0\t\t; Reserved\n");
    }
    words += length / 2;
}

void WriteDescriptorTable(DescriptorSet& set, TextBuffer& text) {
    set.ClearSharedTables();
    uint32_t words = HeaderWords;
    TextBuffer body;
    DESCDEVICE& fullSpeed = *set.FullSpeedDevice();
    // The chip is asked first: with DFU or RPC a full-speed chip also has bcdUsb 0x0200, and
    // HighSpeedDevice would then create a device that the builder gave no configuration.
    DESCDEVICE* highSpeed = set.IsHighSpeed() ? set.HighSpeedDevice() : nullptr;
    const DESCCONFIG* fullSpeedConfig = fullSpeed.Configuration();
    const DESCCONFIG* highSpeedConfig = highSpeed != nullptr ? highSpeed->Configuration() : nullptr;
    SpeedOffsets fs;
    SpeedOffsets hs;

    // Has to come first, because the header gives HeaderWords as the offset of the strings.
    WriteStringTable(words, body, set.Strings());
    fs.controlTable = WriteControlTablesOf(fullSpeedConfig, ";\n; FullSpeed AC Control Table\n;\n", body, words);
    hs.controlTable = WriteControlTablesOf(highSpeedConfig, ";\n; HighSpeed AC Control Table\n;\n", body, words);
    fs.device = WriteDevice(fullSpeed, "FullSpeed", body, words);
    const uint32_t msoTable = WriteMsOsDescriptors(fullSpeed, highSpeed, body, words);
    if (highSpeed != nullptr) {
        hs.device = WriteDevice(*highSpeed, "HighSpeed", body, words);
        // Each speed answers with the qualifier of the device at the other speed.
        hs.qualifier = WriteQualifier(*fullSpeed.Qualifier(), "HighSpeed", body, words);
        fs.qualifier = WriteQualifier(*highSpeed->Qualifier(), "FullSpeed", body, words);
        WriteSpeed(highSpeedConfig, true, hs, body, words);
    }
    WriteSpeed(fullSpeedConfig, false, fs, body, words);

    // The blocks follow the items they refer to, whose offsets are final by now.
    const uint32_t fullSpeedInfo = words;
    WriteInformationBlock("; Fullspeed Descriptor-Information\n", fs, fullSpeedConfig, body, words);
    uint32_t highSpeedInfo = 0;
    if (highSpeed != nullptr) {
        highSpeedInfo = words;
        WriteInformationBlock("; Highspeed Descriptor-Information\n", hs, highSpeedConfig, body, words);
    }

    // The order of the header words is that of the USBDH_ equates, by which the firmware reads
    // them.
    text.Print("\tdw\t%04xh\t;\tUSBDH_VERSION\n", DescriptorTableVersion);
    text.Print("\tdw\t%u\t;\tUSBDH_STRDESC\n", HeaderWords);
    text.Print("\tdw\t%u\t;\tUSBDH_FSINFO\n", fullSpeedInfo);
    text.Print("\tdw\t%u\t;\tUSBDH_HSINFO\n", highSpeedInfo);
    text.Print("\tdw\t%u\t;\tUSBDH_MSO\n", msoTable);
    text.Print("\tdw\t%u\t;\tUSBDH_DEVICETYPE\n", static_cast<uint32_t>(set.DeviceType()));
    text.Print("\tdw\t%u\t;\tUSBDH_FASTDEVICE\n", set.IsHighSpeed() ? 1u : 0u);
    text.Print("\tdw\t0\t;\tUSBDH_DUMMY8\n");
    text.Append(body.Text());
    text.Print("; Total Words used: %u\n\n\n", words);
}

} // namespace qor::portscribe
