#include "asm/kyv/front/KyvKeywordTables.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvInstruction.h"

namespace qor {

void LoadKyvKeywordTables(KeywordTrie& keywords, KyvChipState& chip, const Asm16Options& options) {
    chip.genericTarget = options.genericTarget;
    keywords.RemoveAll();
    keywords.LoadDirectives(Asm16DirectiveTable());
    // A generic build has the generic row's mask, 0x1000, so it loads the all-target records.
    keywords.LoadInstructions(chip.ChipRow().classMask | 0x1000, Asm16InstructionTable());
}

} // namespace qor
