// What the assemblers read of the target: the chip-class row of the active configuration's
// target profile, and the profile's code mapping and XDATA start. The project model owns the
// chip table and the profile text; the assemblers only read these fields.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct CpuClass {
    std::string name;
    int32_t chipId = 0;
    int32_t familyCode = 0;
    uint32_t classMask = 0x1000; // one bit per chip class; 0x1000 = every target
    int32_t idataLimit = 0x100;  // words of internal RAM
    int32_t codeLimit = 0x10000; // largest valid CODE address + 1
    uint32_t xdataStart = 0;     // page in the high 16 bits, offset in the low 16 bits
    uint32_t flags = 0;          // bits 0-5: Wyx cores; 0x100: extended stack; 0x80: eight sync-bus registers

    // The row of generic-target builds: no chip, every-target mask, no flags.
    static const CpuClass& Generic();
};

namespace CpuFlag {
inline constexpr uint32_t WyxCoreMask = 0x3F;
inline constexpr uint32_t ExtendedStack = 0x100;
inline constexpr uint32_t EightSyncBusRegisters = 0x80;
} // namespace CpuFlag

inline constexpr int32_t FamilyCodeCxxx = 0xCFFF;
inline constexpr int CodeMappingCache = 5;

struct TargetProfile {
    const CpuClass* cpu = &CpuClass::Generic();
    int codeMapping = 1; // 5: cache mode

    const CpuClass& Cpu() const { return cpu ? *cpu : CpuClass::Generic(); }
    uint32_t GetXdataStart() const { return Cpu().xdataStart; }
};

// Reads a target profile text into the profile: the chip model name (ignoring case), with
// blanks around it. Null when the whole text was understood; otherwise the first character of
// the text that was not, and the profile is unchanged.
const char* ParseTargetProfile(TargetProfile& profile, std::string_view text);

} // namespace qor
