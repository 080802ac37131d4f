// Writing a profile as its canonical text, and the short texts the settings pages and the output
// pane show for its fields.
#include "common/TargetProfile.h"

#include "common/Numbers.h"

#include <array>
#include <charconv>

namespace qor {
namespace {

// The largest 64-bit value has 20 digits, so the conversion always fits the buffer and its error
// code needs no check.
std::string Decimal(uint64_t value) {
    std::array<char, 24> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), r.ptr);
}

// With this overload beside the 64-bit one, a plain uint32_t argument would be ambiguous; that is
// why callers wrap such values in uint64_t{}.
std::string Decimal(int value) {
    return IntToString(value);
}

// The size in k of a Cxxx RAM split.
int RamSplitSizeK(const TargetProfile& p) {
    // These sizes must agree with the table in the parser's RamSplitOfSize, or a written profile
    // would be refused when read.
    const bool small = p.Cpu().IsSmallCxxx();
    switch (p.ramSplit) {
    case 1:
        return small ? 16 : 32;
    case 2:
        return small ? 40 : 56;
    default:
        return small ? 4 : 8;
    }
}

// The RAM size has to stay in front of the reserved size: the parser tells the two apart only by
// their order among the numeric options.
std::string CxxxModeOptions(const TargetProfile& p) {
    std::string text = "(" + Decimal(RamSplitSizeK(p)) + "k";
    // Held in bytes and written in whole k, so 8192 gives ",8k".
    if (p.wyxReserved != 0)
        text += "," + Decimal(uint64_t{p.wyxReserved / 1024}) + "k";
    if (p.mem200)
        text += ",Mem200";
    // Nand wins over the host flag. Either the flag or the host boot source is enough for ",Host",
    // and reading that option sets both.
    if (p.geometry == BootNand)
        text += ",Nand";
    else if (p.host || p.geometry == BootHost)
        text += ",Host";
    if (p.sync)
        text += ",Sync";
    if (p.noSdrInit)
        text += ",NoSdrInit";
    if (p.busClass & 1)
        text += ",Class2";
    if (p.busClass & 2)
        text += ",Slow";
    // The field is one above the digit in the text, since 0 stands for OSC1: a value of 3 is
    // written as "OSC2:2".
    if (p.osc2 != 0)
        text += ",OSC2:" + Decimal(p.osc2 - 1);
    return text + ")";
}

std::string CxxxPortAText(const TargetProfile& p) {
    std::string text;
    switch (p.kindA) {
    case MemoryKind::None:
        return text;
    case MemoryKind::Sdram:
        // Both memories have the kind Sdram; only the DDR bit separates the two keywords.
        text = (p.sdramConfig & SdramConfig::Ddr) ? "+EXTDDR" : "+EXTSDR";
        break;
    case MemoryKind::Nor:
        text = "+EXTNOR";
        break;
    case MemoryKind::QspiSram:
        text = "+EXTQSRAM";
        break;
    default:
        text = "+EXTMEM";
        break;
    }
    text += "(" + MemorySizeText(p.sizeA);
    if (p.xioA)
        text += ",XIO";
    // The other kinds get no timing numbers here, and a token without them reads back with both
    // set to WaitNotGiven.
    if (p.kindA == MemoryKind::Sram || p.kindA == MemoryKind::Nor)
        text += "," + Decimal(uint64_t{p.waitA1}) + "/" + Decimal(uint64_t{p.waitA2}) + "WS";
    if (p.kindA == MemoryKind::Sdram) {
        // The family default 9 has row bits 2 and column bits 1, giving 13 rows and 9 columns:
        // "CL2/Row13/Col9".
        const uint32_t rows = ((p.sdramConfig & SdramConfig::RowMask) >> SdramConfig::RowShift) + 11;
        const uint32_t columns = (p.sdramConfig & SdramConfig::ColumnMask) + 8;
        text += ",CL" + std::string((p.sdramConfig & SdramConfig::Cl3) ? "3" : "2") + "/Row" + Decimal(uint64_t{rows}) +
                "/Col" + Decimal(uint64_t{columns});
    }
    return text + ")";
}

// Called only when port B has a memory. Unlike port A, the timing pair is written for every kind.
std::string CxxxPortBText(const TargetProfile& p) {
    std::string text = "+";
    if (p.portBCs1)
        text += "1:";
    switch (p.kindB) {
    case MemoryKind::Nor:
        text += "EXTNOR";
        break;
    case MemoryKind::Nand:
        text += "EXTNAND";
        break;
    case MemoryKind::QspiNor:
        text += "EXTQNOR";
        break;
    default:
        text += "EXTMEM";
        break;
    }
    text += "(" + MemorySizeText(p.sizeB);
    if (p.xioB)
        text += ",XIO";
    return text + "," + Decimal(p.waitB1) + "/" + Decimal(p.waitB2) + "WS)";
}

std::string CxxxMemories(const TargetProfile& p) {
    const std::string portA = CxxxPortAText(p);
    if (p.kindB != MemoryKind::None)
        return p.portBFirst ? CxxxPortBText(p) + portA : portA + CxxxPortBText(p);
    // The order of the tokens carries portBFirst. With no memory on port B, "+EXTNONE" holds its
    // place, and the parser sets the flag when it meets that token first.
    return p.portBFirst ? "+EXTNONE" + portA : portA;
}

std::string B7x0MemoryKeyword(int kind) {
    return kind == MemoryKind::Sdram ? "+EXTSDR" : kind == MemoryKind::DdrSdram ? "+EXTDDR" : "+EXTMEM";
}

// B7x0: kindA and sizeA hold the kinds of the two memories, kindB and sizeB their wait states.
std::string B7x0MemoryText(const TargetProfile& p) {
    const int firstKind = p.kindA;
    const int secondKind = p.sizeA;
    const int firstWait = p.kindB;
    const int secondWait = p.sizeB;
    std::string text;
    // The parser assigns memories by position, so the first one must also be written when only the
    // second needs a token: SRAM followed by SDRAM gives "+EXTMEM+EXTSDR". Two SRAMs without wait
    // states or an organisation leave the text empty.
    if (firstWait != WaitNotGiven || firstKind > MemoryKind::Sram || p.geometry != 0 || secondKind > MemoryKind::Sram) {
        text = B7x0MemoryKeyword(firstKind);
        if (p.geometry != 0) {
            text += "(" + p.SdramGeometryText();
            if (firstWait != WaitNotGiven)
                text += "," + Decimal(firstWait) + "WS";
            text += ")";
        } else if (firstWait != WaitNotGiven) {
            text += "(" + Decimal(firstWait) + "WS)";
        }
    } else if (secondWait != WaitNotGiven) {
        // A placeholder for the first memory, so that the wait states land on the second: 3 wait
        // states there give "+EXTMEM+EXTMEM(3WS)".
        text = "+EXTMEM";
    }
    if (secondKind == MemoryKind::Sdram || secondKind == MemoryKind::DdrSdram || secondWait != WaitNotGiven)
        text += B7x0MemoryKeyword(secondKind);
    if (secondWait != WaitNotGiven)
        text += "(" + Decimal(secondWait) + "WS)";
    return text;
}

} // namespace

std::string FormatTargetProfile(const TargetProfile& profile) {
    std::string text = profile.Cpu().name;
    switch (profile.codeMapping) {
    case CodeMappingIntram:
        text += " INTRAM";
        break;
    case CodeMappingFlash:
    // Both flash mappings share one keyword; a memory token after it makes the B7x0 parser choose
    // CodeMappingFlashExternal.
    case CodeMappingFlashExternal:
        text += " FLASH";
        break;
    case CodeMappingFlashIntram:
        text += " FLASH+INTRAM";
        break;
    case CodeMappingCache:
        text += " CACHE";
        break;
    default:
        break;
    }
    if (profile.IsB7x0()) {
        const std::string memories = B7x0MemoryText(profile);
        // Returns early because these tokens already mark external memory; the "+EXTMEM" at the
        // end would name one memory too many.
        if (!memories.empty())
            return text + memories;
    } else if (profile.IsCxxx()) {
        text += CxxxModeOptions(profile) + CxxxMemories(profile);
    }
    if (profile.codeMapping == CodeMappingFlashExternal)
        text += "+EXTMEM";
    return text;
}

std::string TargetProfile::SdramGeometryText() const {
    uint32_t count = 0;
    uint32_t base = 0;
    // The low two bits choose the chip count and the smallest size, the next five double that
    // size. Geometry 10 is code 2 with shift 2: 8 shifted to 32, so "2x32Mib".
    switch (geometry & 3) {
    case 0:
        return {};
    case 2:
        count = 2;
        base = 8;
        break;
    case 3:
        // With code 3 in the low bits, 27 is size code 6, so this catches size codes from 7 up.
        // The parser refuses the same pair with an SRAM first memory.
        if (geometry > 27 && kindA == MemoryKind::Sram)
            return "Invalid XCSDEC=7";
        count = 4;
        base = 4;
        break;
    default:
        return "??";
    }
    const unsigned shift = static_cast<unsigned>(geometry) >> 2 & 0x1F;
    // Needs 64 bits: the shift can reach 31, and 8 shifted that far is 2^34.
    const uint64_t size = uint64_t{base} << shift;
    if (size >= 1024)
        return Decimal(uint64_t{count}) + "x" + Decimal(size / 1024) + "Gib";
    return Decimal(uint64_t{count}) + "x" + Decimal(size) + "Mib";
}

std::string TargetProfile::FormatMemoryKinds() const {
    if (kindA == MemoryKind::None)
        return "PortB:" + std::string(MemoryKindName(kindB));
    std::string text(MemoryKindName(kindA));
    if (kindB != MemoryKind::None)
        text += "+" + std::string(MemoryKindName(kindB));
    return text;
}

std::string MemorySizeText(int exponent) {
    if (exponent < 0)
        return "?";
    unsigned shift = static_cast<unsigned>(exponent);
    const char* unit = "";
    // The unit takes 10, 20 or 30 off the exponent and the rest becomes the number: 19 gives 2^9
    // and "512k", 23 gives "8M".
    if (exponent >= 30) {
        shift -= 30;
        unit = "G";
    } else if (exponent >= 20) {
        shift -= 20;
        unit = "M";
    } else if (exponent >= 10) {
        shift -= 10;
        unit = "k";
    }
    // Shifting a 64-bit value by 64 or more is undefined, so exponents from 94 up give "?G".
    if (shift >= 64)
        return std::string("?") + unit;
    return Decimal(uint64_t{1} << shift) + unit;
}

std::string_view MemoryKindName(int kind) {
    // Indexed by the MemoryKind constants, so the order must follow their values 0 to 7.
    static constexpr std::string_view Names[] = {"<none>", "SRAM", "SDRAM",     "DDRSDRAM",
                                                 "NOR",    "NAND", "QSPI-SRAM", "QSPI-NOR"};
    return kind >= 0 && kind < 8 ? Names[kind] : "<unknown>";
}

std::string_view BootModeName(int bootSource) {
    switch (bootSource) {
    case BootNand:
        return "NAND";
    case BootHost:
        return "HOST";
    // Covers BootFlat and any value that is not a boot source.
    default:
        return "FLAT(i.e. NOR)";
    }
}

std::string_view ClockClassName(int busClass) {
    // Bit 0 selects the class and bit 1 adds Slow, so 3 is both; 2 and values out of range share
    // the last text.
    switch (busClass) {
    case 0:
        return "Class1(Low)";
    case 1:
        return "Class2(High)";
    case 3:
        return "Class2/Slow";
    default:
        return "Class1/Slow";
    }
}

std::string_view OscillatorName(int osc2) {
    // Takes the stored field, not the digit of the profile text: the option "OSC2:2" is stored as
    // 3 and shows 11.2896 MHz.
    switch (osc2) {
    case 0:
        return "OSC1: Use FS";
    case 1:
        return "OSC2: 12.000 MHz";
    case 2:
        return "OSC2: 9.600 MHz";
    case 3:
        return "OSC2: 11.2896 MHz";
    case 4:
        return "OSC2: 12.288 MHz";
    default:
        return "<ERR>";
    }
}

} // namespace qor
