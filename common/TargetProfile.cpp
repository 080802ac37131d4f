// A profile's chip and the defaults each family gives the other fields.
#include "common/TargetProfile.h"

namespace qor {
namespace {

// The profile a new configuration starts from.
constexpr std::string_view DefaultChip = "QORC231";

} // namespace

TargetProfile::TargetProfile() : cpu(FindChipClass(DefaultChip)) {
    ResetForChip(CodeMappingIntram);
}

bool TargetProfile::SetChip(const CpuClass& row) {
    cpu = &row;
    return ResetForChip(codeMapping);
}

bool TargetProfile::ResetForChip(int mapping) {
    const CpuClass* const chip = cpu;
    *this = TargetProfile(chip, mapping);
    switch (Cpu().familyCode) {
    case FamilyCodeA42x:
        codeMapping = CodeMappingDefault;
        return true;
    case FamilyCodeA43x:
    case FamilyCodeB6xx:
        if (codeMapping != CodeMappingIntram && codeMapping != CodeMappingDefault)
            codeMapping = CodeMappingDefault;
        return true;
    case FamilyCodeB630:
        if (codeMapping != CodeMappingIntram && codeMapping != CodeMappingFlash)
            codeMapping = CodeMappingFlash;
        return true;
    case FamilyCodeB7x0:
        kindA = MemoryKind::Sram; // first memory
        sizeA = MemoryKind::Sram; // second memory
        kindB = 8;                // wait states of both, not given
        sizeB = 8;
        if (codeMapping == CodeMappingDefault)
            codeMapping = CodeMappingFlash;
        return true;
    case FamilyCodeCxxx:
        sizeA = 19;
        sizeB = 19;
        ramSplit = 1;
        sdramConfig = 9; // CL2, 13 rows, 9 columns
        waitA1 = 7;
        waitA2 = 7;
        waitB1 = 12;
        waitB2 = 4;
        codeMapping = CodeMappingIntram;
        return true;
    default:
        return false;
    }
}

} // namespace qor
