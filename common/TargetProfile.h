// The target profile of a configuration: which chip a program is built for, where its code runs
// and how the board's external memories and options are set up. It is stored as one line of
// profile text ("QORC231 INTRAM(32k)+EXTSDR(8M,CL2/Row13/Col9)") in project files, board
// definitions, browse information and the assembler's $TARGET line; the parser and formatter
// here are the only readers and writers of that text. The register words and sizes a profile
// yields are computed in TargetRegisters.cpp.
#pragma once
#include "common/ChipClasses.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

// Kinds of external memory, as the profile's memory fields hold them.
namespace MemoryKind {
inline constexpr int None = 0;
inline constexpr int Sram = 1;
inline constexpr int Sdram = 2;
inline constexpr int DdrSdram = 3; // B7x0; a Cxxx DDR memory is Sdram with the DDR bit
inline constexpr int Nor = 4;
inline constexpr int Nand = 5;
inline constexpr int QspiSram = 6;
inline constexpr int QspiNor = 7;
} // namespace MemoryKind

// Where code runs.
inline constexpr int CodeMappingIntram = 0;
inline constexpr int CodeMappingDefault = 1; // the chip's own default, written without keyword
inline constexpr int CodeMappingFlash = 2;
inline constexpr int CodeMappingFlashIntram = 3;
inline constexpr int CodeMappingFlashExternal = 4; // B7x0: flash with external memory
inline constexpr int CodeMappingCache = 5;         // Cxxx

// Boot sources of a Cxxx board (the field geometry).
inline constexpr int BootFlat = 0;
inline constexpr int BootNand = 1;
inline constexpr int BootHost = 2;

// Bits of sdramConfig (Cxxx): columns - 8, rows - 11, DDR, CAS latency 3.
namespace SdramConfig {
inline constexpr uint32_t ColumnMask = 0x3;
inline constexpr uint32_t RowShift = 2;
inline constexpr uint32_t RowMask = 0xC;
inline constexpr uint32_t Ddr = 0x10;
inline constexpr uint32_t Cl3 = 0x20;
} // namespace SdramConfig

// Usable internal RAM and the part of it kept for the Wyx cores, in 16-bit words.
struct InternalRamSize {
    uint32_t usable = 0;
    uint32_t wyxReserved = 0;
};

// The wait-state or timing number of a memory that the $TARGET text leaves out.
inline constexpr int WaitNotGiven = 8;

// Several fields mean different things on B7x0 and Cxxx chips (the other families use only cpu
// and codeMapping); the comments give B7x0 / Cxxx.
struct TargetProfile {
    const CpuClass* cpu = nullptr;
    int codeMapping = CodeMappingIntram;
    int kindA = 0;            // kind of the first memory (1-3) / kind on port A
    int sizeA = 0;            // kind of the second memory (1-3) / size exponent of port A (2^n bytes)
    int kindB = 0;            // wait states of the first memory, 8 = not given / kind on port B
    int sizeB = 0;            // wait states of the second memory, 8 = not given / size exponent of port B
    int geometry = 0;         // SDRAM organisation (bits 0-1) and size code (bits 2-6) / boot source
    int busClass = 0;         // Cxxx: bit 0 "Class2", bit 1 "Slow"
    bool mem200 = false;      // Cxxx
    int osc2 = 0;             // Cxxx: 0 OSC1, 1-4 the OSC2 frequencies of the digits 0-3
    int ramSplit = 0;         // Cxxx: internal RAM split 0, 1 or 2
    uint32_t wyxReserved = 0; // Cxxx: bytes of RAM reserved for the Wyx cores
    uint32_t sdramConfig = 0; // Cxxx: SdramConfig bits
    uint32_t waitA1 = 0;      // Cxxx: first timing number of port A
    int waitB1 = 0;           // Cxxx: first timing number of port B
    uint32_t waitA2 = 0;      // Cxxx: wait states of port A
    int waitB2 = 0;           // Cxxx: wait states of port B
    bool xioA = false;
    bool xioB = false;
    bool portBCs1 = false;   // port B memory on chip select 1 ("1:")
    bool portBFirst = false; // port B comes first in the page order (and in the text)
    bool host = false;
    bool sync = false;
    bool noSdrInit = false;
    // Cxxx: the memory-controller configuration a memory detection chose (written after " MC"
    // in a detected board's title); 0 none. The B7x0's chip-select configuration is `geometry`.
    int memoryController = 0;

    // QORC231 with the Cxxx defaults.
    TargetProfile();

    const CpuClass& Cpu() const { return cpu ? *cpu : CpuClass::Generic(); }
    bool IsCxxx() const { return Cpu().familyCode == FamilyCodeCxxx; }
    bool IsB7x0() const { return Cpu().familyCode == FamilyCodeB7x0; }

    // Sets the chip and resets every other field to its family's defaults, keeping the code
    // mapping where the family allows it. False for the generic row, which has no defaults.
    bool SetChip(const CpuClass& row);
    bool ResetForChip(int mapping);

    // "SDRAM+NOR", "PortB:NAND", ...: the external memories in a few words.
    std::string FormatMemoryKinds() const;
    // B7x0: the SDRAM organisation as the profile text writes it ("2x32Mib").
    std::string SdramGeometryText() const;

    // Register words and sizes (TargetRegisters.cpp).
    uint16_t ComputeMemoryControlWord() const;
    uint16_t ComputeConfigRegister(int number) const;
    uint32_t GetCodeSpaceSize() const;
    InternalRamSize GetInternalRamSize() const;
    uint32_t GetFastRamSize() const;
    uint32_t GetInternalFlashSize() const { return static_cast<uint32_t>(Cpu().flashCodeSize); }
    uint32_t GetXdataStart() const { return Cpu().xdataStart; }

private:
    // Every field after the code mapping zero.
    TargetProfile(const CpuClass* chip, int mapping) : cpu(chip), codeMapping(mapping) {}
};

// The longest token the parser reads; the formatter never writes a longer one.
inline constexpr size_t MaxProfileTokenLength = 80;

// Reads a profile text into the profile. Nothing when the whole text was read; otherwise the
// offset of the token that was not accepted (0 when the chip model is unknown, and then the
// profile is unchanged). The profile keeps what the accepted tokens set.
std::optional<size_t> ParseTargetProfile(TargetProfile& profile, std::string_view text);
// The canonical profile text.
std::string FormatTargetProfile(const TargetProfile& profile);

// 2 to the n as text: "512k", "8M", "1G", "256".
std::string MemorySizeText(int exponent);
std::string_view MemoryKindName(int kind);
std::string_view BootModeName(int bootSource);
std::string_view ClockClassName(int busClass);
std::string_view OscillatorName(int osc2);

} // namespace qor
