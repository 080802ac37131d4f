/*
 * Keeps the configuration rows as one constant table and hands out a read-only view of it; the
 * rows have static storage, so the span stays valid for the whole run.
 */
#include "programmer/MemoryConfigurationTable.h"

#include "common/TargetProfile.h"

namespace qor {
namespace {

using namespace MemoryKind;

// Within one chip id no pair of kinds appears twice, so id and kinds together pick at most one
// row. The flag does not follow from the kinds: Sdram with Nor has false on 0xC220 but true on
// 0xC242.
constexpr MemoryConfigurationRow Rows[] = {
    {0xC210, 1, None, QspiNor, true}, {0xC210, 2, QspiSram, None, false},

    {0xC220, 1, Sdram, Nor, false},   {0xC220, 2, Sram, Nor, false},      {0xC220, 3, Sdram, Nand, true},
    {0xC220, 4, Sram, Nand, true},    {0xC220, 5, Sram, None, false},     {0xC220, 6, QspiSram, QspiNor, true},

    {0xC221, 1, Sdram, Nor, false},   {0xC221, 2, Sram, Nor, false},      {0xC221, 3, Sdram, Nand, true},
    {0xC221, 4, Sram, Nand, true},    {0xC221, 5, Sram, None, true},      {0xC221, 6, QspiSram, QspiNor, true},

    {0xC222, 1, Sdram, Nor, false},   {0xC222, 2, Sram, Nor, false},      {0xC222, 3, Sdram, Nand, true},
    {0xC222, 4, Sram, Nand, true},    {0xC222, 5, Sram, None, true},      {0xC222, 6, QspiSram, QspiNor, true},

    {0xC231, 1, Sdram, Nor, false},   {0xC231, 2, Sram, Nor, false},      {0xC231, 3, Sdram, Nand, true},
    {0xC231, 4, Sram, Nand, true},

    {0xC242, 1, Sdram, Nor, true},    {0xC242, 2, Sram, Nor, true},       {0xC242, 3, Sdram, Nand, true},
};

} // namespace

std::span<const MemoryConfigurationRow> CxxxMemoryConfigurations() {
    return Rows;
}

} // namespace qor
