// The macro language of a Kyv run: the macro definitions with the expansions of the run, the
// Kyv side of the language (the preprocessor it runs, clock, version), and the engine over
// both. The table is the run's (the reporter reads the expansions behind a line); the dialect
// and the engine are built here, in that order, each from the one before.
#pragma once
#include "asm/kyv/passes/MacroDialectKyv.h"
#include "asm/macro/MacroEngine.h"

namespace qor {

class MacroTable;

class KyvMacroLanguage {
public:
    KyvMacroLanguage(MacroTable& table, const KyvRunParts& parts, KyvPreprocessOutput& output,
                     KyvPreprocessHost& preprocessor)
        : table_(table), dialect_(parts, output, preprocessor), engine_(table_, dialect_) {}
    KyvMacroLanguage(const KyvMacroLanguage&) = delete;
    KyvMacroLanguage& operator=(const KyvMacroLanguage&) = delete;

    MacroTable& Table() { return table_; }
    MacroDialectKyv& Dialect() { return dialect_; }
    MacroEngine& Engine() { return engine_; }

private:
    MacroTable& table_;
    MacroDialectKyv dialect_;
    MacroEngine engine_;
};

} // namespace qor
