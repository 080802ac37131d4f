// The load phase's work on calls: the far-pointer and external-memory routines get the names the
// runtime library defines them under, and a call of an assembler function with a register
// interface becomes a $XCALL of the name that carries its register sets, so that the passes see
// which registers the call reads and keeps.
#include "optimiser/COptim.h"

#include "common/TextHelpers.h"
#include "optimiser/LibrarySymbolTable.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimSinks.h"

namespace qor {

namespace {

// The compiler names the far-pointer helpers after the pointed-to type; the library has one
// routine for all types. Checked in this order on the first 14 characters.
struct FarPointerName {
    const char* prefix;
    const char* routine;
};
constexpr FarPointerName FarPointerNames[] = {
    {"__cptr32_type_", "__cptr32"},    {"__cptr32unsafe", "__cptr32unsafe"}, {"__getFarPtr_ty", "__getFarPtr"},
    {"__setFarPtr_ty", "__setFarPtr"}, {"__getFarPtrC_t", "__getFarPtrC"},
};

std::string RoutineName(const std::string& callee, bool isCxxx) {
    for (const FarPointerName& name : FarPointerNames)
        if (callee.size() >= 14 && HasPrefixNoCase(callee, name.prefix))
            return name.routine;
    // The Cxxx family reaches external memory through routines of its own.
    if (isCxxx && (callee == "__rdxtmem" || callee == "__wrxtmem"))
        return callee + "_Cxxx";
    return callee;
}

} // namespace

void COptim::RewriteFarPointers() {
    for (int index = 0; index < static_cast<int>(current->lines.size()); ++index) {
        Line& line = current->lines[static_cast<size_t>(index)];
        if (line.opcode != OpXCALL)
            continue;
        const std::string routine = RoutineName(line.operand1, isCxxx);
        if (routine != line.operand1) {
            line.operand1 = routine;
            edits.RebuildLine(line);
            current->modified = true;
        }
        // The expansion inserts its lines before the call; none of them is an XCALL.
        if (const int intrinsic = IntrinsicOf(routine); intrinsic >= 0)
            ExpandIntrinsics(index, intrinsic, IntrinsicWordCount(intrinsic));
    }
}

void COptim::ResolveCallMethods() {
    if (!symbols_)
        return;
    for (int index = 0; index < static_cast<int>(current->lines.size()); ++index) {
        Line& line = current->lines[static_cast<size_t>(index)];
        if (line.opcode != OpXCALL)
            continue;
        const std::string callee = line.operand1;
        const LibrarySymbol* entry = symbols_->FindSymbol(callee, true);
        if (!entry)
            continue;
        if (entry->name != callee) {
            const std::string full = entry->name;
            line.opcode = OpPseudoXCALL;
            line.operand1 = full;
            edits.RebuildLine(line);
            current->modified = true;
            symbols_->AddSymbol(full, {}, moduleName, false, {});
            continue;
        }
        symbols_->AddSymbol(callee, {}, moduleName, false, {});
        // An assembler function declared with one underscore too few: the C name the compiler
        // calls is defined, yet the register-interface routine is probably the one meant.
        if (symbols_->FindSymbol("_" + callee, false))
            ReportWarning(index, callee + ": XCALL method found, check LFUNC name");
    }
}

} // namespace qor
