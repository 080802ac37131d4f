#include "support/MacroTestAsm.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/passes/KyvMacroLanguage.h"
#include "asm/kyv/passes/KyvPreprocessor.h"
#include "asm/macro/MacroEngine.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "common/OperatorBytes.h"
#include "common/SequentialFiles.h"

namespace qor::test {

// The assembler with what it needs around it, for the generic target, its output in /work/out/.
struct MacroAsm::Assembler {
    Assembler() {
        env.target.cpu = FindChipClass("QOR_GENERIC");
        env.outputFolder = "/work/out/";
    }

    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    CAsm16 a{env, directory, env.target, env.optionWord, cache};
};

MacroAsm::MacroAsm()
    : assembler_(std::make_unique<Assembler>()), run(assembler_->a.Run()), lexer(assembler_->a.Lexer()),
      evaluator(assembler_->a.Evaluator()), reporter(assembler_->a.Reporter()), segments(assembler_->a.Segments()),
      engine(assembler_->a.MacroLanguage().Engine()), dialect(assembler_->a.MacroLanguage().Dialect()) {
    CAsm16& a = assembler_->a;
    a.options.sourceFolder = "/work/src/";
    a.options.sourceFileName = "main.asm";
    a.options.outputFolder = assembler_->env.outputFolder;
    a.LoadKeywordTables();
    dialect.SetClock(&clock);
}

MacroAsm::~MacroAsm() = default;

AsmSourcefile& MacroAsm::Lines() {
    return assembler_->a.ExpandedLines();
}

MacroTable& MacroAsm::Macros() {
    return assembler_->a.MacroLanguage().Table();
}

int32_t& MacroAsm::DebugLevel() {
    return run.macroDebugLevel;
}

std::string& MacroAsm::CurrentFile() {
    return run.currentFileName;
}

bool& MacroAsm::Relocatable() {
    return run.relocatable;
}

int MacroAsm::Depth() {
    return assembler_->a.Preprocessor().Depth();
}

std::vector<std::string> MacroAsm::Output(bool detailed) {
    std::vector<std::string> texts;
    for (const AsmSourceLine& line : Lines().Lines()) {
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

std::vector<std::string> MacroAsm::DiagnosticLines() const {
    return {reporter.Lines().begin(), reporter.Lines().end()};
}

std::string MacroAsm::PreprocessSource(AsmSourcefile& source) {
    std::string result;
    assembler_->a.Preprocessor().PreprocessLines(result, source, MainFile, std::string(), std::string(), nullptr, true);
    return result;
}

std::string MacroAsm::Substitute(const std::string& text) {
    PreprocessScope scope(nullptr, true);
    for (const auto& [name, value] : variables) {
        std::string lexed = value;
        lexer.LexLine(lexed, false);
        engine.SetMacroVariable(name, lexed, scope);
    }
    std::string work = text;
    lexer.LexLine(work, false);
    engine.SubstituteText(work, 0, scope);
    DecodeLineText(work, DecodeOptionsAsm16(false));
    return work;
}

} // namespace qor::test
