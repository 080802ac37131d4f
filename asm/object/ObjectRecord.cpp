// Spelling of the object file's lines: fixed-width upper-case hex, single blanks.
#include "asm/object/ObjectRecord.h"

#include "common/Numbers.h"

namespace qor::ObjectRecord {

// Each function returns a finished line or a suffix for one, and none keeps state. Definition,
// VData and TData double a word address into the byte address they spell. A V line is VData,
// optionally followed by VRelocation and then VScale, while a T line is paired with a separate U
// line that starts from UArea.
std::string Header(uint32_t areaCount, uint32_t globalSymbolCount) {
    return "H " + HexString2(areaCount) + " areas " + HexString4(globalSymbolCount) + " global symbols";
}

std::string Module(std::string_view sourceName, std::string_view variant) {
    std::string line = "M ";
    // Blanks separate the fields of a record, so one inside the name would split it.
    for (char c : sourceName)
        line += c == ' ' ? '?' : c;
    if (!variant.empty()) {
        line += ' ';
        line += variant;
    }
    return line;
}

std::string Reference(std::string_view name) {
    return "S " + std::string(name) + " Ref0000";
}

std::string Definition(std::string_view name, uint32_t wordAddress) {
    const uint32_t byteAddress = wordAddress * 2u;
    // Word address 0x7FFF gives FFFE; from 0x8000 on the byte address no longer fits four digits.
    const std::string offset = byteAddress < 0x10000 ? HexString4(byteAddress) : HexToString(byteAddress);
    return "S " + std::string(name) + " Def" + offset;
}

std::string Area(std::string_view name, uint32_t sizeWords, uint32_t flags, int32_t origin) {
    std::string line = "A " + std::string(name) + " size " +
                       (sizeWords < LargeAreaSize ? HexString4(sizeWords) : HexString8(sizeWords)) + " flags " +
                       HexString2(flags);
    // An origin of 0 is still written, as "org 0000".
    if (origin >= 0)
        line += " org " + HexString4(static_cast<uint32_t>(origin));
    return line;
}

char WidthLetter(uint32_t flags) {
    // The two width bits index the letters: flags 0x4000 give 2, so B.
    return "WDBL"[(flags & WordFlag::WidthMask) >> WordFlag::WidthShift];
}

std::string VScale(uint32_t flags) {
    // FarPart takes precedence: the scale bits are ignored when it is set.
    if (flags & WordFlag::FarPart)
        return (flags & WordFlag::AlternativeKind) ? " *O" : " *S";
    const uint32_t scale = (flags & WordFlag::ScaleMask) >> 8;
    return scale != 0 ? " *" + HexString2(scale) : std::string();
}

std::string UScale(uint32_t flags) {
    // Bit 15 stays in the scale byte and bit 12 is masked out: flags 0x9300 give 0x83, so " *83".
    const uint32_t scale = (flags >> 8) & 0x8F;
    return scale != 0 ? " *" + HexString2(scale) : std::string();
}

std::string VData(uint32_t areaIndex, uint32_t wordAddress, uint32_t word) {
    const uint32_t byteAddress = wordAddress * 2u;
    // Word address 0x8000 is the first to need six digits, 010000. The width depends on the
    // address alone, and only the low 16 bits of the word are written.
    return "V " + HexString2(areaIndex) + (wordAddress < 0x8000 ? HexString4(byteAddress) : HexString6(byteAddress)) +
           " " + HexString4(word & 0xFFFF);
}

std::string VRelocation(bool external, uint32_t flags, uint32_t index) {
    // With a far-address scale the alternative-kind bit names the half, not the kind.
    const bool alternative = (flags & WordFlag::AlternativeKind) && !(flags & WordFlag::FarPart);
    std::string field = " ";
    // The letter carries two choices at once: R or S for an external index, A or B for an area
    // index, the second of each pair when negated.
    field += external ? (alternative ? 'S' : 'R') : (alternative ? 'B' : 'A');
    field += WidthLetter(flags);
    return field + HexString4(index);
}

std::string TData(uint32_t wordAddress, uint32_t word) {
    return "T " + HexWordSpaced(wordAddress * 2u) + " " + HexWordSpaced(word);
}

std::string UArea(uint32_t areaIndex) {
    return "U 00 00 " + HexWordSpaced(areaIndex);
}

std::string URelocated(uint32_t areaIndex, bool external, uint32_t index, uint32_t flags) {
    return UArea(areaIndex) + (external ? " 57 02 " : " 17 02 ") + HexWordSpaced(index) + UScale(flags);
}

} // namespace qor::ObjectRecord
