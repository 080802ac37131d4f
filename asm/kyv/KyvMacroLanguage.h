// The macro language of a Kyv run: the macro definitions with the expansions of the run, the
// Kyv side of the language (the preprocessor it runs, clock, version), and the engine over
// both. They are built in that order, each from the one before, so they live together.
#pragma once
#include "asm/kyv/MacroDialectKyv.h"
#include "asm/macro/MacroEngine.h"
#include "asm/macro/MacroTable.h"

namespace qor {

class CAsm16;

class KyvMacroLanguage {
public:
    explicit KyvMacroLanguage(CAsm16& assembler) : dialect_(assembler), engine_(table_, dialect_) {}
    KyvMacroLanguage(const KyvMacroLanguage&) = delete;
    KyvMacroLanguage& operator=(const KyvMacroLanguage&) = delete;

    MacroTable& Table() { return table_; }
    MacroDialectKyv& Dialect() { return dialect_; }
    MacroEngine& Engine() { return engine_; }

private:
    MacroTable table_;
    MacroDialectKyv dialect_;
    MacroEngine engine_;
};

} // namespace qor
