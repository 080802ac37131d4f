// A Kyv assembler for the macro tests: a main source run through the preprocessor alone, with
// a fixed clock for %__datetime, and the expanded lines shown with their flags.
#pragma once
#include "ScriptedAsm16.h"

#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/passes/KyvPreprocessor.h"
#include "asm/macro/MacroEngine.h"
#include "common/OperatorBytes.h"

#include <string>
#include <vector>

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

class MacroAsm {
public:
    static constexpr const char* MainFile = "/work/src/main.asm";

    explicit MacroAsm(AsmBench& bench)
        : assembler(bench.env, bench.directory, bench.env.target, bench.env.optionWord, bench.cache) {
        assembler.options.sourceFolder = "/work/src/";
        assembler.options.sourceFileName = "main.asm";
        assembler.options.outputFolder = bench.env.outputFolder;
        assembler.LoadKeywordTables();
        assembler.MacroLanguage().Dialect().SetClock(&clock);
    }

    CAsm16 assembler;
    FixedClock clock;
    AsmSourcefile& Lines() { return assembler.ExpandedLines(); }
    MacroTable& Macros() { return assembler.MacroLanguage().Table(); }
    int32_t& DebugLevel() { return assembler.Run().macroDebugLevel; }
    std::string& CurrentFile() { return assembler.Run().currentFileName; }
    bool& Relocatable() { return assembler.Run().relocatable; }
    int Depth() { return assembler.Preprocessor().Depth(); }

    // The main source: its lines run at top level; the result of the run.
    std::string RunMain(std::initializer_list<const char*> texts) {
        AsmSourcefile source;
        for (const char* text : texts)
            source.AddLine(text);
        return PreprocessSource(source);
    }

    // The output texts (each with its line number, origin and flags when detailed).
    std::vector<std::string> Output(bool detailed = false) {
        std::vector<std::string> texts;
        for (const AsmSourceLine& line : assembler.ExpandedLines().Lines()) {
            std::string text = line.text;
            if (detailed) {
                text += " |" + std::to_string(line.fileLine);
                if (line.originLine > 0)
                    text += " o" + std::to_string(line.originLine);
                if (line.generated)
                    text += " G";
                if (line.directive)
                    text += " D";
            }
            texts.push_back(text);
        }
        return texts;
    }
    std::vector<std::string> DiagnosticLines() const {
        return {assembler.Reporter().Lines().begin(), assembler.Reporter().Lines().end()};
    }

    // The pass-through text (the macro index) is not needed here.
    std::string PreprocessSource(AsmSourcefile& source) {
        std::string result;
        assembler.Preprocessor().PreprocessLines(result, source, MainFile, std::string(), std::string(), nullptr, true);
        return result;
    }

    // The value of an expression with references, as the substitution leaves it, at top level
    // after the setup lines ran.
    std::string Substitute(const std::string& text) {
        PreprocessScope scope(nullptr, true);
        for (const auto& [name, value] : variables) {
            std::string lexed = value;
            assembler.Lexer().LexLine(lexed, false);
            assembler.MacroLanguage().Engine().SetMacroVariable(name, lexed, scope);
        }
        std::string work = text;
        assembler.Lexer().LexLine(work, false);
        assembler.MacroLanguage().Engine().SubstituteText(work, 0, scope);
        DecodeLineText(work, DecodeOptionsAsm16(false));
        return work;
    }
    std::vector<std::pair<std::string, std::string>> variables;
};

} // namespace qor::test
