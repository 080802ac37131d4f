// The register words and memory sizes a profile yields: the memory-interface and configuration
// registers that the linker command line and the target link write, and the sizes behind the
// build's memory checks and symbols. All in unsigned arithmetic, so that any field value gives a
// defined (if meaningless) word.
#include "common/TargetProfile.h"

#include <algorithm>
#include <cstdint>

namespace qor {
namespace {

// Registers 9 and 11 both ask this question, so they must keep sharing one answer about a NOR on
// port B without portBCs1.
bool PortBNorAlone(const TargetProfile& p) {
    return p.kindB == MemoryKind::Nor && !p.portBCs1;
}

// Exponents below 20 give 0, 20 gives 1 and 23 gives 4. Register 20 packs two results four bits
// apart, so a result above 15 would spill into the next field.
uint32_t SizeField(int exponent) {
    return exponent >= 20 ? static_cast<uint32_t>(exponent - 19) : 0;
}

// Builds the word for one register number in 32 bits; ComputeConfigRegister cuts it to 16. A
// number without a case gives 0, just as a register does whose memories are absent.
uint32_t CxxxRegister(const TargetProfile& p, int number) {
    const bool sdramA = p.kindA == MemoryKind::Sdram;
    const bool ddr = (p.sdramConfig & SdramConfig::Ddr) != 0;
    switch (number) {
    case 8: {
        uint32_t v = p.kindB == MemoryKind::Nor       ? 0x1000
                     : p.kindB == MemoryKind::Nand    ? 0x2000
                     : p.kindB == MemoryKind::QspiNor ? 0x4000
                                                      : 0;
        if (p.host || p.geometry == BootHost)
            v |= p.Cpu().IsSmallCxxx() ? 9 : 1;
        if (sdramA)
            v |= ddr ? 0xF80 : 0x780;
        return v;
    }
    case 9: {
        uint32_t v = p.kindA == MemoryKind::Sram ? 0x9FFF : 0;
        // The two masks overlap and together fill the word: SRAM on A with such a NOR on B gives
        // 0x9FFF | 0x7FFF = 0xFFFF.
        if (PortBNorAlone(p))
            v |= 0x7FFF;
        if (p.kindA == MemoryKind::QspiSram)
            v |= 0x2000;
        if (p.kindB == MemoryKind::QspiNor)
            v |= 0x4000;
        return v;
    }
    case 11: {
        uint32_t v = p.kindB == MemoryKind::Nor ? 3 : p.kindB == MemoryKind::Nand ? 0x403 : 0;
        if (p.kindA == MemoryKind::QspiSram)
            v |= 4;
        if (p.kindB == MemoryKind::QspiNor)
            v |= 0x88;
        const bool wide = p.kindA == MemoryKind::Sram || sdramA || PortBNorAlone(p);
        return v | (wide ? 0x370 : 0x70);
    }
    case 12:
        return p.kindB == MemoryKind::Nor ? 0xFFFF : 0;
    case 13:
        return p.kindB == MemoryKind::Nor ? 0x800 : 0;
    case 19: {
        // The low three bits come from kind A, and a kind not listed, SDRAM among them, counts as
        // 0. With portBCs1, kind B has bits 3 and 4 to itself. Without it, a NOR on B sets bit 2,
        // but only beside 0 or 1, since the other values of A use these bits themselves. SRAM on A
        // and NOR on B thus give 1 | 8 = 9 with portBCs1 and 1 | 4 = 5 without.
        uint32_t v = p.kindA == MemoryKind::None       ? 7
                     : p.kindA == MemoryKind::Sram     ? 1
                     : p.kindA == MemoryKind::Nor      ? 2
                     : p.kindA == MemoryKind::QspiSram ? 3
                                                       : 0;
        if (p.portBCs1)
            v |= p.kindB == MemoryKind::Nor       ? 8
                 : p.kindB == MemoryKind::Nand    ? 0x10
                 : p.kindB == MemoryKind::QspiNor ? 0x18
                                                  : 0;
        else if (v < 2 && p.kindB == MemoryKind::Nor)
            v |= 4;
        if (p.portBFirst)
            v |= 0x20;
        return v;
    }
    case 20: {
        uint32_t v = SizeField(p.sizeA) | SizeField(p.sizeB) << 4;
        if (p.xioA)
            v |= 0x100;
        if (p.xioB)
            v |= 0x200;
        return v | (static_cast<uint32_t>(p.ramSplit) & 3) << 14;
    }
    case 21:
        return p.sync ? 0x940 : 0x900;
    case 22: {
        // Classes 1 and 3 share the base, 2 and 3 the extra bit: class 3 gives 0x111F, class 2
        // gives 0x1130.
        uint32_t v = (p.busClass == 1 || p.busClass == 3) ? 0x110F : 0x1120;
        if (p.busClass == 2 || p.busClass == 3)
            v |= 0x10;
        // Register 24 has only four bits for a wait count, so these two bits carry the 16 that
        // does not fit. A waitB2 of 20 leaves 3 in the field there and sets 0x80 here. Change both
        // cases together.
        if (p.waitB2 > 16)
            v |= 0x80;
        if (p.waitB1 > 16)
            v |= 0x40;
        return v;
    }
    case 23:
        return sdramA ? (p.mem200 ? 0x2200 : 0x3300) | (p.sdramConfig & 0x3F) : 0;
    case 24:
        // Each field holds the count less one. The B counts are shifted by multiplying and then
        // masked: waitB1 = 5 gives 0x4FF, of which 0x400 stays. The A counts have no mask, so they
        // must lie in 1 to 16 to keep out of their neighbours.
        return (p.waitA1 - 1) | (p.waitA2 - 1) << 4 | ((static_cast<uint32_t>(p.waitB1) * 256 - 1) & 0xF00) |
               ((static_cast<uint32_t>(p.waitB2) * 4096 - 1) & 0xF000);
    case 25:
        return sdramA ? (ddr ? 0xDB66 : 0xDB7B) : 0;
    case 26:
        if (!sdramA)
            return 0;
        // mem200 wins over Cl3, so Cl3 matters only when mem200 is off.
        return 0x9C0 | (ddr ? 1 : 0) | (p.mem200 ? 0xA : (p.sdramConfig & SdramConfig::Cl3) ? 8 : 6);
    case 27:
        return sdramA ? (p.mem200 ? 0x57E8 : 0x2BF3) : 0;
    case 64:
        return 0x1204;
    case 103:
    case 107:
        return 0x14;
    default:
        return 0;
    }
}

// B7x0: kindA and sizeA hold the kinds of the two memories, kindB and sizeB their wait states.
uint32_t B7x0MemoryControlWord(const TargetProfile& p) {
    // For SRAM the wait count less one lands in bits 2-4, so 3 waits give 11 & 0x1C = 8. Any other
    // kind fills those bits and sets bit 0. The second memory does the same in bits 5-7, with bit
    // 1 as its mark.
    const uint32_t first = p.kindA == MemoryKind::Sram ? (static_cast<uint32_t>(p.kindB) * 4 - 1) & 0x1C : 0x1D;
    const uint32_t second = p.sizeA == MemoryKind::Sram ? (static_cast<uint32_t>(p.sizeB) * 32 - 1) & 0xE0 : 0xE2;
    uint32_t word = first | second | static_cast<uint32_t>(p.geometry) << 8;
    if (p.kindA == MemoryKind::DdrSdram || p.sizeA == MemoryKind::DdrSdram)
        word |= 0x8000;
    return word;
}

// The internal RAM given to code by each split, 16-bit words.
uint32_t CxxxCodeRam(const TargetProfile& p) {
    const bool small = p.Cpu().IsSmallCxxx();
    switch (p.ramSplit) {
    case 1:
        return small ? 0x4000 : 0x8000;
    case 2:
        return small ? 0xA000 : 0xE000;
    default:
        return small ? 0x1000 : 0x2000;
    }
}

} // namespace

uint16_t TargetProfile::ComputeConfigRegister(int number) const {
    return IsCxxx() ? static_cast<uint16_t>(CxxxRegister(*this, number)) : 0;
}

uint16_t TargetProfile::ComputeMemoryControlWord() const {
    if (IsB7x0())
        return static_cast<uint16_t>(B7x0MemoryControlWord(*this));
    // Register 19 serves as the control word here; for a CPU that is neither B7x0 nor Cxxx the
    // call gives 0.
    return ComputeConfigRegister(19);
}

uint32_t TargetProfile::GetCodeSpaceSize() const {
    if (IsCxxx())
        return CxxxCodeRam(*this) + 0x400;
    return static_cast<uint32_t>(codeMapping == CodeMappingIntram ? Cpu().ramSize : Cpu().flashCodeSize);
}

InternalRamSize TargetProfile::GetInternalRamSize() const {
    const uint32_t ram = static_cast<uint32_t>(Cpu().ramSize);
    if (!IsCxxx())
        return {ram, 0};
    const uint32_t code = CxxxCodeRam(*this);
    // The reserve is counted in started blocks of 2048, each costing 3072, and the total is
    // rounded to a multiple of 2048, halves upwards. A wyxReserved of 2049 makes 2 blocks and
    // 6144; 1 makes one block, whose 3072 becomes 4096. The 64-bit type keeps a huge value from
    // wrapping before the comparison below.
    const uint64_t blocks = (uint64_t{wyxReserved} + 2047) / 2048;
    const uint64_t reserved = (blocks * 3072 + 1024) & ~uint64_t{2047};
    const uint32_t left = ram > code ? ram - code : 0;
    // When the reserve takes all that is left, the first size is 0 and the second still reports
    // the full demand, which may exceed the RAM there is.
    if (reserved >= left)
        return {0, static_cast<uint32_t>(std::min<uint64_t>(reserved, UINT32_MAX))};
    return {left - static_cast<uint32_t>(reserved), static_cast<uint32_t>(reserved)};
}

uint32_t TargetProfile::GetFastRamSize() const {
    if (!IsCxxx())
        return 0;
    const bool small = Cpu().IsSmallCxxx();
    if (codeMapping != CodeMappingCache)
        return small ? 0x1000 : 0x2000;
    switch (ramSplit) {
    case 1:
        return small ? 0x800 : 0x1400;
    case 2:
        return small ? 0x400 : 0x1000;
    default:
        return small ? 0 : 0x1C00;
    }
}

} // namespace qor
