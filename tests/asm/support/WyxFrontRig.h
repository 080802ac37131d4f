// The Wyx front end without an assembler: a line array, the reporter over it, the program's
// symbols, the instruction index of the generic chip and a link that evaluates with the real
// evaluator, wired as a run wires them, for the tests of the parts built from them.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxExpressionEvaluator.h"
#include "asm/wyx/front/WyxInstructionIndex.h"
#include "asm/wyx/front/WyxLineArray.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "common/ChipClasses.h"

#include "WyxNoIncluder.h"

#include <string>
#include <vector>

namespace qor {

class WyxFrontRig : public WyxAssemblerLink {
public:
    explicit WyxFrontRig(const std::string& sourceFile = "/work/src/prog.wyx") {
        lines.sourceFile = sourceFile;
        lines.currentFile = sourceFile;
        state.chipClassMask = CpuClass::Generic().classMask;
        state.chipFlags = CpuClass::Generic().flags;
        instructions.LoadInstructionTable(state.chipClassMask);
    }

    void ReportError(const WyxSourceLocation& at, const std::string& message) override {
        diagnostics.ReportError(at, message);
    }
    void ReportWarning(const WyxSourceLocation& at, const std::string& message, int level) override {
        diagnostics.ReportMessage(at, message, level);
    }
    bool EvaluateExpression(const WyxSourceLocation& at, std::string_view text, WyxValue& result) override {
        return WyxExpressionEvaluator(*this, *this, state, at).EvaluateExpression(text, result);
    }
    bool LookupSymbol(const WyxSourceLocation& at, std::string_view name, WyxValue& value) override {
        return symbols.Lookup(at, name, value);
    }

    // The lines of a loaded program, each with its marker (the first naming the source file),
    // the first of them the current line.
    void Load(const std::vector<std::string>& texts) {
        lines.lines.clear();
        for (size_t i = 0; i < texts.size(); ++i)
            lines.lines.push_back(texts[i] + (i == 0
                                                  ? std::string(LineMarkerStart) + "F\"" + lines.sourceFile + "\"S(1)"
                                                  : MakeLineMarker(static_cast<int>(i) + 1)));
        lines.index = 0;
    }

    // The diagnostic lines reported so far.
    std::vector<std::string> Messages() const { return {diagnostics.Lines().begin(), diagnostics.Lines().end()}; }

    HeadlessBuildEnvironment env;
    WyxLineArray lines;
    std::string outputFolder = "/work/out/";
    int32_t macroDebugLevel = 0;
    bool trial = false;
    WyxNoIncluder includer;
    WyxInstructionIndex instructions;
    WyxDiagnostics diagnostics{WyxReportHost{lines, env, state, outputFolder, macroDebugLevel, trial}};
    WyxSymbolTable symbols{*this, diagnostics, includer, instructions};
};

} // namespace qor
