// The front layer of a Kyv run built as the assembler builds it, but without the assembler: the
// build's inputs, the pieces of the run state the front reads (chip, module switches, position)
// and options, the chip's keyword tables, the expanded lines, the macro table, the lexer, the
// reporter, the symbol table, the evaluator and the operand values they answer together. A test of a front part reaches
// the parts themselves, and builds the few later parts it needs from them.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvKeywordTables.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvOperandValues.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolHost.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/macro/MacroTable.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/AsmSourcefile.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

struct KyvFrontParts;

// The symbol host of a run that has placed no code and included no Wyx program: reports go to
// the reporter and evaluations to the evaluator, as the run's own steps take them, or to the
// test's script when it has one (as steps a test installs replace the run's); the externals the
// table declares are kept.
class FrontOnlySymbolHost : public KyvSymbolHost {
public:
    explicit FrontOnlySymbolHost(KyvFrontParts& front) : front_(front) {}

    void ReportError(const KyvSourceLocation& at, const std::string& message) override;
    bool EvaluateExpression(const KyvSourceLocation& at, const std::string& text, AsmValue& result,
                            uint32_t& flags) override;
    bool EvaluateValue(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& flags) override;
    bool LookupProgramSymbol(std::string_view, uint32_t*, uint32_t*, bool&) override { return false; }
    uint32_t CodeChecksum() override { return 0; }
    void DeclareExternal(std::string_view name) override { externals.emplace_back(name); }

    std::vector<std::string> externals;
    // When set, takes the evaluations of EQU texts and '$' expressions in the evaluator's place.
    std::function<bool(const std::string& text, AsmValue& value, uint32_t& flags)> evaluate;

private:
    KyvFrontParts& front_;
};

// The operand texts of a statement as the run's parts read them: scanned by the lexer, evaluated
// by the evaluator.
class FrontOperandValues : public KyvOperandValues {
public:
    explicit FrontOperandValues(KyvFrontParts& front) : front_(front) {}

    void Scan(std::string& out, std::string_view source) override;
    bool Evaluate(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind) override;

private:
    KyvFrontParts& front_;
};

struct KyvFrontParts {
    // The parts of a run for the chip, its keyword tables loaded as the assembler loads them when
    // it is built (before any option is set). The output folder is that of the assembler benches.
    explicit KyvFrontParts(const char* chipClass = "QOR_GENERIC") {
        environment.target.cpu = FindChipClass(chipClass);
        environment.outputFolder = "/work/out/";
        chip.target = environment.target;
        chip.optionWord = environment.optionWord;
        LoadKeywordTables();
    }
    KyvFrontParts(const KyvFrontParts&) = delete;
    KyvFrontParts& operator=(const KyvFrontParts&) = delete;

    // Again after the options or the chip changed, as a run does.
    void LoadKeywordTables() { LoadKyvKeywordTables(keywords, chip, options); }

    HeadlessBuildEnvironment environment;
    ProgramSymbolDirectory directory;
    SequentialReadCache readCache;
    KyvRunInputs inputs{environment, directory, readCache};
    KyvChipState chip;
    KyvModuleSwitches switches;
    KyvPassPosition position;
    Asm16Options options;
    AsmSourcefile lines;
    KeywordTrie keywords;
    MacroTable macros;
    KyvStatementLexer lexer{switches, position};
    KyvDiagnostics reporter{switches, position, options, lines, environment, lexer, macros};
    FrontOnlySymbolHost host{*this};
    KyvSymbolTable symbols{host, keywords, chip, switches, options};
    KyvExpressionEvaluator evaluator{chip, reporter, lexer, symbols};
    FrontOperandValues values{*this};
};

inline void FrontOnlySymbolHost::ReportError(const KyvSourceLocation& at, const std::string& message) {
    front_.reporter.ReportError(at, message);
}

inline bool FrontOnlySymbolHost::EvaluateExpression(const KyvSourceLocation& at, const std::string& text,
                                                    AsmValue& result, uint32_t& flags) {
    if (evaluate)
        return evaluate(text, result, flags);
    int32_t value = 0;
    uint32_t kind = 0;
    if (!front_.evaluator.Evaluate(at, text, value, kind, false))
        return false;
    result = AsmValue::FromInt(value);
    flags = kind;
    return true;
}

inline bool FrontOnlySymbolHost::EvaluateValue(const KyvSourceLocation& at, std::string_view text, int32_t& value,
                                               uint32_t& flags) {
    return front_.evaluator.Evaluate(at, text, value, flags, false);
}

inline void FrontOperandValues::Scan(std::string& out, std::string_view source) {
    front_.lexer.ScanLine(out, source, false, false);
}

inline bool FrontOperandValues::Evaluate(const KyvSourceLocation& at, std::string_view text, int32_t& value,
                                         uint32_t& kind) {
    return front_.evaluator.Evaluate(at, text, value, kind, false);
}

} // namespace qor::test
