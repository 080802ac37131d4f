// The chip table and its look-ups by model text, name and chip id.
#include "common/ChipClasses.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qor {
namespace {

// Built on first use, so that profiles made during static initialisation find it.
const std::array<CpuClass, 23>& Rows() {
    // name, chip id, family, class mask, kernel data start, IRAM end, largest program,
    // XDATA start, RAM size, flash start, flash code size, flags
    static const std::array<CpuClass, 23> rows = {{
        {"QORA420", 0xA420, 0xA42F, 0x1, 0x19, 0x100, 0x10000, 0x02003780, 0x8000, 0, 0, 0x10010300},
        {"QORA421", 0xA421, 0xA42F, 0x1, 0x19, 0x100, 0x10000, 0x02003780, 0x8000, 0, 0, 0x10010300},
        {"QORA430", 0xA430, 0xA43F, 0x20, 0x19, 0x100, 0x10000, 0x02003780, 0x8000, 0, 0, 0x10020300},
        {"QORA431", 0xA431, 0xA43F, 0x20, 0x19, 0x100, 0x10000, 0x02003780, 0x8000, 0, 0, 0x10020300},
        {"QORA432", 0xA432, 0xA43F, 0x20, 0x19, 0x100, 0x10000, 0x02003780, 0x8000, 0, 0, 0x10020300},
        {"QORA433", 0xA433, 0xA43F, 0x20, 0x19, 0x100, 0x10000, 0x02003780, 0x8000, 0, 0, 0x10020300},
        {"QORB620", 0xB620, 0xB600, 0x2, 0x18, 0x100, 0x10000, 0x04000000, 0x4000, 0, 0, 0x21020003},
        {"QORB621", 0xB621, 0xB600, 0x2, 0x18, 0x100, 0x10000, 0x04000000, 0x4000, 0, 0, 0x21020008},
        {"QORB630", 0xB630, 0xB630, 0x4, 0x18, 0x100, 0x10000, 0x04000000, 0x2000, 0x06000000, 0x4000, 0x32020143},
        {"QORB710", 0xB710, 0xB7F0, 0x8, 0x18, 0x100, 0x10000, 0x09000000, 0x8000, 0x0A000000, 0x4000, 0x330209D0},
        {"QORB720", 0xB720, 0xB7F0, 0x8, 0x18, 0x100, 0x10000, 0x09000000, 0x8000, 0x0A000000, 0x4000, 0x330209D0},
        {"QORB730", 0xB730, 0xB7F0, 0x8, 0x18, 0x100, 0x10000, 0x09000000, 0x8000, 0x0A000000, 0x4000, 0x330201D0},
        {"QORB740", 0xB740, 0xB7F0, 0x8, 0x18, 0x100, 0x10000, 0x09000000, 0x8000, 0x0A000000, 0x4000, 0x330209D0},
        {"QORC210", 0xC210, 0xCFFF, 0x10, 0x23, 0x340, 0x80000, 0x08E10000, 0xD000, 0, 0, 0x440209C4},
        {"QORC220", 0xC220, 0xCFFF, 0x10, 0x23, 0x340, 0x80000, 0x08E10000, 0xD000, 0, 0, 0x440209C4},
        {"QORC221", 0xC221, 0xCFFF, 0x10, 0x23, 0x340, 0x80000, 0x08E10000, 0x14000, 0, 0, 0x440209C8},
        {"QORC222", 0xC222, 0xCFFF, 0x10, 0x23, 0x340, 0x80000, 0x08E10000, 0x14000, 0, 0, 0x440209D0},
        {"QORC231", 0xC231, 0xCFFF, 0x10, 0x23, 0x340, 0x80000, 0x08E10000, 0x14000, 0, 0, 0x440209C8},
        {"QORC242", 0xC242, 0xCFFF, 0x10, 0x23, 0x340, 0x80000, 0x08E10000, 0x14000, 0, 0, 0x440209D0},
        {"QOR_GENERIC", 0, 0, 0x1000, 0x18, 0x100, 0x10000, 0, 0, 0, 0, 0},
        {"QORB621", 0xB621, 0xB600, 0x2, 0x18, 0x100, 0x10000, 0x04000000, 0x4000, 0, 0, 0x21020008},
        {"QORB740", 0xB740, 0xB7F0, 0x8, 0x18, 0x100, 0x10000, 0x09000000, 0x8000, 0x0A000000, 0x4000, 0x330209D0},
        {"QORC242", 0xC242, 0xCFFF, 0x10, 0x23, 0x400, 0x80000, 0x09000000, 0x8000, 0x0A000000, 0x4000, 0x440209D0},
    }};
    // The rows live in a function-local static, which is initialised once even when several
    // threads make the first call. The references, pointers and spans that this code hands out
    // point into it and are not copies.
    return rows;
}

// The order of the rows carries meaning: rows 0 to 18 are the chip models, row 19 is the generic
// row and rows 20 to 22 belong to the wrapper classes. A model added before the generic row moves
// this count, GenericRow and the array size up by one together.
constexpr size_t ModelCount = 19;
constexpr size_t GenericRow = 19;

// Model codes of older or renamed chips, read as the model whose code they share.
constexpr std::pair<std::string_view, std::string_view> ModelAliases[] = {
    {"A410", "A420"}, {"Ax20", "A420"}, {"B610", "B620"}, {"B611", "B621"}, {"C232", "C242"},
};

// The rows that the look-ups by model text and chip id search. Leaving out the rest keeps the
// generic row's chip id 0 from matching.
std::span<const CpuClass> Models() {
    return std::span<const CpuClass>(Rows()).first(ModelCount);
}

} // namespace

const CpuClass& CpuClass::Generic() {
    return Rows()[GenericRow];
}

std::string_view CpuClass::GetFamilyName() const {
    return FamilyName(familyCode);
}

// Takes a family code and not a chip id: 0xB7F0 gives "B7x0", while 0xB710, the id of QORB710,
// gives "invalid". 0xB630 works as either, because QORB630 has the same number in both columns.
std::string_view FamilyName(int32_t familyCode) {
    switch (familyCode) {
    case FamilyCodeA42x:
        return "A42x";
    case FamilyCodeA43x:
        return "A43x";
    case FamilyCodeB6xx:
        return "B6xx";
    case FamilyCodeB630:
        return "B630";
    case FamilyCodeB7x0:
        return "B7x0";
    case FamilyCodeCxxx:
        return "Cxxx";
    default:
        return "invalid";
    }
}

// Names are not unique here: QORC242 stands in row 18 with IRAM end 0x340 and again in row 22 with
// 0x400, so a search by name depends on where it starts.
std::span<const CpuClass> ChipTable() {
    return Rows();
}

std::span<const CpuClass> ChipClasses() {
    return std::span<const CpuClass>(Rows()).first(GenericRow + 1);
}

// The whole name has to match, so "qorc220" is found but "C220" and "QORC220B" are not;
// LookupChipModel takes those forms.
const CpuClass* FindChipClass(std::string_view name) {
    for (const CpuClass& row : ChipClasses())
        if (StrEqualNoCase(row.name, name))
            return &row;
    return nullptr;
}

const CpuClass* LookupChipModel(std::string_view text) {
    if (text.size() >= 3 && StrEqualNoCase(text.substr(0, 3), "QOR"))
        text.remove_prefix(3);
    // The cut comes before the alias step, so a suffix does not hide an alias: "QORC232X" becomes
    // "C232", then "C242", and finds QORC242. A shorter text stays as it is and matches no model,
    // so "C22" and an empty text give null.
    std::string_view code = text.substr(0, std::min<size_t>(text.size(), 4));
    // The loop goes on after a hit, which changes nothing as long as no replacement is itself
    // listed as an alias further down.
    for (const auto& [alias, model] : ModelAliases)
        if (StrEqualNoCase(code, alias))
            code = model;
    for (const CpuClass& row : Models())
        if (StrEqualNoCase(std::string_view(row.name).substr(3), code))
            return &row;
    return nullptr;
}

// An id of 0 gives null, although the generic row carries it.
const CpuClass* FindCpuClassById(int32_t chipId) {
    for (const CpuClass& row : Models())
        if (row.chipId == chipId)
            return &row;
    return nullptr;
}

} // namespace qor
