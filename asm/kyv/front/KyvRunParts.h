// The parts of a Kyv run that every language feature and pass reads: the run state and options,
// the reporter, the expanded source, the keyword tables, the lexer, the evaluator, the symbol
// table and what the build gave the run. The assembler builds them first and hands them on in
// this one record, so that a part is built from what it reads and not from the assembler.
#pragma once

namespace qor {

class AsmSourcefile;
class KeywordTrie;
class KyvDiagnostics;
class KyvExpressionEvaluator;
class KyvStatementLexer;
class KyvSymbolTable;
struct Asm16Options;
struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
struct KyvRunInputs;

struct KyvRunParts {
    KyvChipState& chip;
    KyvModuleSwitches& switches;
    KyvPassPosition& position;
    Asm16Options& options;
    KyvRunInputs& inputs;
    AsmSourcefile& expanded;
    KeywordTrie& keywords;
    KyvDiagnostics& reporter;
    KyvStatementLexer& lexer;
    KyvExpressionEvaluator& evaluator;
    KyvSymbolTable& symbols;
};

} // namespace qor
