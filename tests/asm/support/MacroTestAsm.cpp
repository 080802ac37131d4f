/*
 * Runs macro source through the preprocessor of a whole assembler and turns the expanded lines
 * back into plain text. The reference members are bound to the rig's parts, so a change made
 * through them acts on the run itself. Substitute works on the same engine as PreprocessSource, so
 * setup lines have to be run before it is called.
 */
#include "support/MacroTestAsm.h"

#include "asm/kyv/KyvAssemblerParts.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/passes/KyvMacroLanguage.h"
#include "asm/kyv/passes/KyvPreprocessor.h"
#include "asm/macro/MacroEngine.h"
#include "common/OperatorBytes.h"
#include "support/KyvPartsRig.h"

namespace qor::test {

// An assembler for the generic target, its source /work/src/main.asm and its output in /work/out/.
MacroAsm::MacroAsm()
    : rig_(std::make_unique<KyvPartsRig>("main.asm")), switches(rig_->Parts().data.switches),
      position(rig_->Parts().data.position), lexer(*rig_->Parts().lexer), evaluator(*rig_->Parts().evaluator),
      reporter(*rig_->Parts().reporter), segments(*rig_->Parts().segments),
      engine(rig_->Parts().macroLanguage->Engine()), dialect(rig_->Parts().macroLanguage->Dialect()) {
    // The rig is declared ahead of the reference members and so exists when they are bound. The
    // dialect gets the clock's address, so a test can still change clock.ok afterwards.
    dialect.SetClock(&clock);
}

MacroAsm::~MacroAsm() = default;

AsmSourcefile& MacroAsm::Lines() {
    return rig_->Parts().data.lines;
}

MacroTable& MacroAsm::Macros() {
    return rig_->Parts().macroLanguage->Table();
}

int32_t& MacroAsm::DebugLevel() {
    return switches.macroDebugLevel;
}

std::string& MacroAsm::CurrentFile() {
    return position.currentFileName;
}

bool& MacroAsm::Relocatable() {
    return switches.relocatable;
}

int MacroAsm::Depth() {
    return rig_->Parts().preprocessor->Depth();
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
    rig_->Parts().preprocessor->PreprocessLines(result, source, MainFile, std::string(), std::string(), nullptr, true);
    return result;
}

std::string MacroAsm::Substitute(const std::string& text) {
    PreprocessScope scope(nullptr, true);
    // Values are lexed like the text that refers to them, and as copies, so that variables keeps
    // its readable form for the next call.
    for (const auto& [name, value] : variables) {
        std::string lexed = value;
        lexer.LexLine(lexed, false);
        engine.SetMacroVariable(name, lexed, scope);
    }
    std::string work = text;
    lexer.LexLine(work, false);
    engine.SubstituteText(work, 0, scope);
    // The text is still in lexed form after the substitution; decoding makes it comparable with
    // plain source text.
    DecodeLineText(work, DecodeOptionsAsm16(false));
    return work;
}

} // namespace qor::test
