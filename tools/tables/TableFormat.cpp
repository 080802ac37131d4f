// The table helper's format list; see TableFormat.h.
#include "tools/tables/TableFormat.h"

namespace qor {

namespace {

// Holds the fixed list of output formats and hands out one by position. A request stores only that
// position, so reordering the rows changes what an index selects, including the request's default
// of 2. The rows are static, so a returned reference stays valid while tables are built and
// written. As an example of the two bit counts, 2.0 with 2 integer bits and 23 scale bits becomes
// 0.5 and then 4194304.
constexpr TableFormat Formats[TableFormatCount] = {
    {"Kyv 0.16.0 (C)", true, 16, 16, true, "const WORD ", "C, 0.16.0", 4, 2},
    {"Kyv 1.15.0 (C)", true, 15, 15, true, "const signed short ", "C, 1.15.0", 4, 2},
    {"Kyv 1.0.15 (C)", false, 0, 15, true, "const WORD ", "C, 1.0.15", 4, 2},
    {"Kyv 0.32.0 (C)", true, 32, 32, true, "const DWORD ", "C, 0.32.0", 8, 4},
    {"Kyv 1.31.0 (C)", true, 31, 31, true, "const signed long ", "C, 1.31.0", 8, 4},
    {"Kyv 1.15.0 (ASM)", true, 15, 15, false, "\tdw\t", "Kyv Assembler, 1.0.16", 4, 2},
    {"Kyv 1.0.15 (ASM)", false, 0, 15, false, "\tdw\t", "Kyv Assembler, 1.0.16", 4, 2},
    {"Kyv 1.0.31 (ASM)", false, 0, 31, false, "\tdd\t", "Kyv Assembler, 1.0.31", 8, 4},
    {"Wyx 1.0.23 (ASM)", false, 0, 23, false, "\tdd\t", "Wyx Assembler, 1.0.23 (right aligned)", 8, 3},
    {"Wyx 1.2.23 (ASM)", false, 2, 23, false, "\tdd\t", "Wyx Assembler, 1.2.21 (right aligned)", 8, 3},
    {"Wyx 1.8.15 (ASM)", false, 8, 23, false, "\tdd\t", "Wyx Assembler, 1.8.15 (right aligned)", 8, 3},
    {"Wyx 1.15.8 (ASM)", false, 15, 23, false, "\tdd\t", "Wyx Assembler, 1.15.8 (right aligned)", 8, 3},
};

} // namespace

const TableFormat& TableFormatAt(int index) {
    if (index < 0)
        index = 0;
    if (index >= TableFormatCount)
        index = TableFormatCount - 1;
    return Formats[index];
}

} // namespace qor
