// Where a Wyx core's program counter lies in the sources. A program assembled without a source
// of its own (the stand-alone assembler project) is looked up in the program symbol directory;
// the others in the debug information, by the Kyv address of the word (program start + program
// counter), and in the listing.
#include "asm/object/ProgramSymbolDirectory.h"
#include "debug/info/CStep.h"
#include "debug/info/DebugInfo.h"
#include "debug/wyx/WyxCoreSlot.h"
#include "debug/wyx/WyxProgram.h"

namespace qor::wyx {

void WyxCoreSlot::FindSourceLine(const WyxSourceLookup& lookup) {
    if (program_ == nullptr || registers.pc == UnknownValue)
        return;
    const int32_t pc = static_cast<int32_t>(registers.pc);
    // A position not found now must not show the one of the last break.
    registers.listingLine = static_cast<int32_t>(UnknownValue);
    registers.sourceLine = static_cast<int32_t>(UnknownValue);
    if (program_->sourceFile.empty()) {
        if (lookup.symbols != nullptr)
            registers.listingLine =
                lookup.symbols->FindSourceOfAddress(pc, registers.sourceFile, registers.sourceLine, program_->Name());
        return;
    }
    if (lookup.info != nullptr) {
        const DebugInfo::AddressNode* node = lookup.info->FindAddressNode(program_->start + registers.pc, false);
        const dbginfo::Function* module = node != nullptr ? node->value.function : nullptr;
        // The line is a line of the file of its scope, which is the program's own file unless
        // the program includes others.
        if (module != nullptr && module->wyxProgram && module->base == program_->start &&
            node->value.scope != nullptr && node->value.scope->file != nullptr) {
            registers.sourceLine = node->key.line;
            registers.sourceFile = node->value.scope->file->name;
        }
    }
    if (lookup.listing != nullptr)
        registers.listingLine = lookup.listing->ListingLineOfAddress(pc, program_->Name());
}

} // namespace qor::wyx
