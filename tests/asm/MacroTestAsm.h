// A Kyv assembler with a reduced preprocessor for the macro tests: each line is copied to the
// output, substituted and dispatched to the macro language (IS, ISGLOBAL, $MACRO, macro
// statements, $RETURN, ERROR inside an expansion), with the nesting limit of the real one.
// Conditional blocks, includes and the other directives are not its business.
#pragma once
#include "ScriptedAsm16.h"

#include "asm/MacroEngine.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <string>
#include <vector>

namespace qor::test {

// 5 March 2026, 09:07:03.
class FixedClock : public MacroClock {
public:
    // Now returns this flag but fills in the time either way, so a test that clears it plays a
    // clock whose reading fails while the fields still hold the fixed moment.
    bool ok = true;
    bool Now(MacroDateTime& now) const override
    {
        now = MacroDateTime{2026, 3, 5, 9, 7, 3};
        return ok;
    }
};

// Run is the heart of the class: it walks a source line by line, and the macro engine calls it
// again through the line runner for the lines of an expansion. The nested runs share lines_,
// lineIndex_, currentFileName_ and depth_; what belongs to one run alone lives in its
// PreprocessScope and its result string. The accessors hand out references to inherited state, so
// a test can set it before a run and read it afterwards.
class MacroAsm : public CAsm16 {
public:
    static constexpr int MaxDepth = 100;
    static constexpr const char* MainFile = "/work/src/main.asm";

    MacroAsm(AsmBench& bench) : CAsm16(bench.env, bench.directory, bench.env.target, bench.env.optionWord, bench.cache)
    {
        options.sourceFolder = "/work/src/";
        options.sourceFileName = "main.asm";
        options.outputFolder = bench.env.outputFolder;
        LoadKeywordTables();
        // The runner passes an empty file name, which is how Run tells expansion lines from main
        // source lines. It captures this, and the clock goes in by address, so both hold only
        // while this object lives at the same address.
        KyvMacroDialect().SetLineRunner([this](AsmSourcefile& lines, const std::string& passThrough,
                                               const std::string& arguments, PreprocessScope* scope, bool newScope) {
            return Run(lines, std::string(), passThrough, arguments, scope, newScope);
        });
        KyvMacroDialect().SetClock(&clock);
    }

    FixedClock clock;
    AsmSourcefile& Lines() { return lines_; }
    MacroTable& Macros() { return macros_; }
    int32_t& DebugLevel() { return macroDebugLevel_; }
    int32_t& LineIndex() { return lineIndex_; }
    std::string& CurrentFile() { return currentFileName_; }
    bool& KeepCase() { return keepCase_; }
    bool& Relocatable() { return relocatable_; }
    int32_t& CurrentSegment() { return currentSegment_; }
    int Depth() const { return depth_; }

    // The main source: its lines run at top level; the result of the run.
    std::string RunMain(std::initializer_list<const char*> texts)
    {
        AsmSourcefile source;
        for (const char* text : texts) source.AddLine(text);
        return Run(source, MainFile, std::string(), std::string(), nullptr, true);
    }

    // The output texts (each with its line number, origin and flags when detailed).
    std::vector<std::string> Output(bool detailed = false) const
    {
        std::vector<std::string> texts;
        for (const AsmSourceLine& line : lines_.Lines()) {
            std::string text = line.text;
            if (detailed) {
                text += " |" + std::to_string(line.fileLine);
                if (line.originLine > 0) text += " o" + std::to_string(line.originLine);
                if (line.generated) text += " G";
                if (line.directive) text += " D";
            }
            texts.push_back(text);
        }
        return texts;
    }
    std::vector<std::string> DiagnosticLines() const { return {Diagnostics().begin(), Diagnostics().end()}; }

    // The pass-through text (the macro index) is not needed here.
    std::string Run(AsmSourcefile& source, const std::string& fileName, const std::string&,
                    const std::string& arguments, PreprocessScope* parent, bool newScope)
    {
        // Checked before depth_ goes up, so this early return needs no decrement. With 100 runs
        // active the next one is refused, and its result is the empty string, not NilResult.
        if (depth_ >= MaxDepth) {
            ReportError("Preprocessor stack overflow");
            return std::string();
        }
        ++depth_;
        // A run that meets neither $RETURN nor a firing ERROR gives NilResult, which keeps
        // "nothing returned" apart from a macro that returns an empty text.
        std::string result(MacroEngine::NilResult);
        PreprocessScope scope(parent, newScope);
        MacroEngine& engine = MacroLanguage();
        // Only a new scope below a parent is a macro call with arguments; the main source has no
        // parent and binds none.
        if (newScope && parent) engine.BindMacroArguments(arguments, scope);
        // A raised return flag ends a run that has a parent. At top level the flag is ignored, and
        // the remaining lines are still processed.
        for (size_t i = 0; i < source.Count() && (scope.ReturnFlag() == 0 || !scope.Parent()); ++i) {
            AsmSourceLine copy;
            copy.Assign(source[i]);
            // Main source lines get their position here: numbers count from 1 and only the first
            // line carries the file name. Expansion lines skip this and keep what Assign gave
            // them, and the current file stays that of the caller.
            if (!fileName.empty()) {
                currentFileName_ = fileName;
                copy.generated = false;
                copy.fileLine = static_cast<int32_t>(i) + 1;
                if (i == 0) copy.fileName = fileName;
            }
            // The line goes to the output before it is interpreted, so the lines of an expansion
            // it starts are added after it.
            lines_.AddLineCopy(copy);
            lineIndex_ = static_cast<int32_t>(lines_.Count()) - 1;

            std::string statement;
            ScanLine(statement, copy.text, false, false);
            // Expansions started by the substitution move lineIndex_ through their own runs. The
            // local index is written back afterwards, so the statement goes on with the line
            // SubstituteLine settled on.
            int32_t output = lineIndex_;
            engine.SubstituteLine(statement, output, scope, false);
            lineIndex_ = output;
            if (statement.empty()) continue;

            std::string label, operation, operand1, operand2, operand3;
            SplitStatement(statement, label, operation, operand1, operand2, operand3);
            if (StrEqualNoCase(label, "$MACRO")) {
                MacroSourceLines lines{source.Count(), [&source](size_t n) -> const std::string& { return source[n].text; }};
                // DefineMacro returns the index to resume from, and the ++i of the loop steps past
                // it, so the lines it consumed are neither copied to the output nor run.
                i = engine.DefineMacro(lines, currentFileName_, i);
                continue;
            }
            if (StrEqualNoCase(operation, "IS") || StrEqualNoCase(operation, "ISGLOBAL")) {
                const bool global = StrEqualNoCase(operation, "ISGLOBAL");
                // The value is all that follows the second blank: "%x IS 1 + 2" gives "1 + 2", and
                // "%x IS" has no second blank and gives an empty value.
                const size_t second = statement.find(' ', statement.find(' ') + 1);
                const std::string value = second == std::string::npos ? std::string() : statement.substr(second + 1);
                if (label.empty())
                    ReportError(global ? "ISGLOBAL: missing macro variable name" : "IS: missing macro variable name");
                else if (label[0] != '%')
                    ReportError(label + ": Macro variable names should start with %");
                else
                    engine.SetMacroVariable(label, value, global ? scope.Outermost() : scope);
                continue;
            }
            // The lookup comes after $MACRO, IS and ISGLOBAL, so a macro with the name of one of
            // the assignments is not reached, but before $RETURN and ERROR.
            if (const int32_t macro = engine.FindMacro(operation); macro >= 0) {
                engine.InvokeStatement(macro, statement, scope);
                continue;
            }
            if (StrEqualNoCase(label, "$RETURN")) {
                engine.Return(operation, operand1, result, scope);
                continue;
            }
            // Ends the expansion only if the operand evaluates and is not zero; the result is then
            // empty and the flag stops the loop. An operand that fails to evaluate lets the run go
            // on.
            if (StrEqualNoCase(operation, "ERROR") && scope.InsideMacroExpansion()) {
                int32_t value = 0;
                uint32_t kind = 0;
                if (EvaluateExpression(operand1, value, kind, false) && value != 0) {
                    result.clear();
                    scope.ReturnFlag() = 1;
                }
            }
        }
        --depth_;
        return result;
    }

    // The value of an expression with references, as the substitution leaves it, at top level
    // after the setup lines ran.
    std::string Substitute(const std::string& text)
    {
        // A parentless scope made for each call, so the variables set for one text are not left
        // over for the next.
        PreprocessScope scope(nullptr, true);
        for (const auto& [name, value] : variables) {
            std::string lexed = value;
            LexLine(lexed, false);
            MacroLanguage().SetMacroVariable(name, lexed, scope);
        }
        std::string work = text;
        // Values and text are both lexed first because the engine works on the lexed form;
        // decoding at the end turns the result back into readable text.
        LexLine(work, false);
        MacroLanguage().SubstituteText(work, 0, scope);
        DecodeLineText(work, DecodeOptionsAsm16(false));
        return work;
    }
    // Name and value pairs that Substitute sets in this order before it works on the text.
    std::vector<std::pair<std::string, std::string>> variables;

private:
    int depth_ = 0;
};

} // namespace qor::test
