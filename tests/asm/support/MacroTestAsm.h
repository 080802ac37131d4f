// A Kyv run for the macro tests: a main source run through the preprocessor alone, with a fixed
// clock for %__datetime, and the expanded lines shown with their flags. The preprocessor is built
// only by the assembler (it is handed the LFUNC, TRACE, C-support and Wyx features, which drag in
// the encoder and the output), so the rig holds one (KyvPartsRig), out of sight here; the tests
// reach the parts of the run it hands out: the run state, the lexer, the evaluator, the reporter,
// the segments and the macro language's engine and dialect.
#pragma once
#include "asm/macro/MacroBuiltins.h"
#include "common/AsmSourcefile.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor {
class KyvDiagnostics;
class KyvExpressionEvaluator;
class KyvSegments;
class KyvStatementLexer;
class MacroDialectKyv;
class MacroEngine;
class MacroTable;
struct KyvModuleSwitches;
struct KyvPassPosition;
} // namespace qor

namespace qor::test {

// 5 March 2026, 09:07:03.
class FixedClock : public MacroClock {
public:
    bool ok = true;
    bool Now(MacroDateTime& now) const override {
        now = MacroDateTime{2026, 3, 5, 9, 7, 3};
        return ok;
    }
};

class KyvPartsRig;

class MacroAsm {
public:
    static constexpr const char* MainFile = "/work/src/main.asm";

    MacroAsm();
    ~MacroAsm();
    MacroAsm(const MacroAsm&) = delete;
    MacroAsm& operator=(const MacroAsm&) = delete;

private:
    std::unique_ptr<KyvPartsRig> rig_;

public:
    FixedClock clock;
    KyvModuleSwitches& switches;
    KyvPassPosition& position;
    KyvStatementLexer& lexer;
    KyvExpressionEvaluator& evaluator;
    KyvDiagnostics& reporter;
    const KyvSegments& segments;
    MacroEngine& engine;
    MacroDialectKyv& dialect;

    AsmSourcefile& Lines();
    MacroTable& Macros();
    int32_t& DebugLevel();
    std::string& CurrentFile();
    bool& Relocatable();
    int Depth();

    // The main source: its lines run at top level; the result of the run.
    std::string RunMain(std::initializer_list<const char*> texts) {
        AsmSourcefile source;
        for (const char* text : texts)
            source.AddLine(text);
        return PreprocessSource(source);
    }

    // The output texts (each with its line number, origin and flags when detailed).
    std::vector<std::string> Output(bool detailed = false);
    std::vector<std::string> DiagnosticLines() const;

    // The pass-through text (the macro index) is not needed here.
    std::string PreprocessSource(AsmSourcefile& source);

    // The value of an expression with references, as the substitution leaves it, at top level
    // after the setup lines ran.
    std::string Substitute(const std::string& text);
    std::vector<std::pair<std::string, std::string>> variables;
};

} // namespace qor::test
