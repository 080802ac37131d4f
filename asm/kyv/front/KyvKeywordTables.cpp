#include "asm/kyv/front/KyvKeywordTables.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvInstruction.h"
#include "asm/kyv/front/KyvRunState.h"

namespace qor {

void LoadKyvKeywordTables(KeywordTrie& keywords, KyvRunState& run, const Asm16Options& options) {
    run.genericTarget = options.genericTarget;
    keywords.RemoveAll();
    keywords.LoadDirectives(Asm16DirectiveTable());
    // A generic build has the generic row's mask, 0x1000, so it loads the all-target records.
    keywords.LoadInstructions(run.ChipRow().classMask | 0x1000, Asm16InstructionTable());
}

} // namespace qor
