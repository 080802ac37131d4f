// Single steps of the optimiser over small texts.
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"

#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"

namespace qor::test {

// Runs optimiser steps over a small function and returns what they leave, for comparison with
// expected lines. CompilerText wraps a body as the function "_f", and RunSteps loads such a text,
// runs the write phase and copies the model's lines before the writer produces its output.
// LoadCheckAfterLosing stops short of that phase: it empties an instruction itself and collects
// what the load check logs. ExpectedBody builds the list to compare a body with. RunPassAlone
// differs from the rest in starting the qoroptim program as a separate process.
std::vector<std::string> CompilerText(const std::vector<std::string>& body, const std::vector<std::string>& head) {
    std::vector<std::string> text = head;
    for (const char* line :
         {"\tPUBLIC\t_f", "\t.area\ttext", "\t.dbfile\tt.c", "\t.dbfunc e f _f fI", "_f", "\t.dbline\t1"})
        text.emplace_back(line);
    for (const std::string& line : body) {
        const size_t blank = line.find(' ');
        // A lone word is a label unless it is an opcode, so "L3" stays at the line start while an
        // instruction without operands gets a tab. "LI R0,1" is split at its first blank into
        // mnemonic and operands.
        const bool label = blank == std::string::npos && LookupOpcode(line) == OpNone;
        if (line.starts_with(';') || label)
            text.push_back(line);
        else if (blank == std::string::npos)
            text.push_back("\t" + line);
        else
            text.push_back("\t" + line.substr(0, blank) + "\t" + line.substr(blank + 1));
    }
    text.emplace_back("\t.dbend");
    return text;
}

PassRun RunSteps(const std::vector<std::string>& text, const PassRunSettings& settings) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    bool failed = false;
    OptimBuildLogReports reports(log, failed);
    OptimOptions options;
    options.level = settings.level;
    options.projectOptimise = 1;
    options.PrepareForBuild(settings.emulateLxs ? 0 : TargetFlagHasLxs);
    // Set after PrepareForBuild so that it is the last value written. 0 is a real scope, which is
    // why a negative number means leaving it alone.
    if (settings.scope >= 0)
        options.scope = settings.scope;
    COptim optim(options, settings.cxxx, reports, settings.symbols, {});
    optim.services.traceActive = settings.trace;
    optim.defines = settings.defines;
    optim.services.xdataPage = settings.xdataPage;
    // An empty list leaves COptim's own selection in place instead of selecting nothing.
    if (!settings.steps.empty()) {
        optim.selectedPasses.reset();
        // The bookkeeping the writer needs: emptied lines dropped, referenced names declared.
        optim.selectedPasses.set(static_cast<size_t>(PassId::Compact));
        optim.selectedPasses.set(static_cast<size_t>(PassId::CollectReferences));
        for (PassId id : settings.steps)
            optim.selectedPasses.set(static_cast<size_t>(id));
    }
    optim.LoadAndAnalyse("t.s", "t", text);
    optim.RunWritePhase();
    PassRun run;
    // The lines are read between the write phase and WriteOutput, while the model holds the result
    // of the steps. Emptied lines are skipped, and " LI R0,1" loses its one leading blank.
    for (const auto& function : optim.functions)
        for (const Line& line : function->lines)
            if (!line.text.empty())
                run.body.push_back(line.text.starts_with(' ') ? line.text.substr(1) : line.text);
    optim.WriteOutput(text, run.output);
    run.diagnostics = log.Lines();
    return run;
}

std::vector<std::string> LoadCheckAfterLosing(const std::vector<std::string>& text, int level,
                                              const std::string& lost) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    bool failed = false;
    OptimBuildLogReports reports(log, failed);
    OptimOptions options;
    options.level = level;
    options.projectOptimise = 1;
    options.PrepareForBuild(TargetFlagHasLxs);
    COptim optim(options, false, reports, nullptr, {});
    optim.LoadAndAnalyse("t.s", "t", text);
    // No phase runs here to choose a function, so it is set by hand before the services are used.
    // The text must hold at least one function for front() to be valid.
    optim.current = optim.functions.front().get();
    // The loads have to be noted before the line is emptied; otherwise the lost one would be
    // missing from what the check compares against.
    optim.loads.NoteInputLoads();
    std::vector<std::string> result;
    if (!lost.empty()) {
        // The blank in front puts the text in the model's form for instructions, where a word at
        // the line start is a label.
        const LineFields wanted = SplitLine(" " + lost);
        bool emptied = false;
        // Each matching instruction is emptied, not just the first, so a repeated load disappears
        // completely.
        for (Line& line : optim.current->lines)
            if (!line.label && line.ParsedMnemonic() == wanted.mnemonic &&
                line.Field(LineField::Operand1) == wanted.operand1 &&
                line.Field(LineField::Operand2) == wanted.operand2) {
                optim.edits.EmptyLine(line);
                emptied = true;
            }
        // A mistyped instruction shows up in the result instead of passing as a check that found
        // nothing.
        if (!emptied)
            result.push_back("no line " + lost);
    }
    optim.loads.Analyse(1);
    optim.current = nullptr;
    result.insert(result.end(), log.Lines().begin(), log.Lines().end());
    return result;
}

// For an unchanged body of "LI R0,1" the result is "_f", "LI R0,1". A non-empty `after` is
// returned as it is, so it must contain "_f" itself, and a pass that removes the whole body is
// written as just "_f".
std::vector<std::string> ExpectedBody(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    if (!after.empty())
        return after;
    std::vector<std::string> body = {"_f"};
    body.insert(body.end(), before.begin(), before.end());
    return body;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The working folder is the fixture's, so the bare name "count.s" is found there.
ProgramResult RunPassAlone(const std::string& pass) {
    ProgramRequest request;
    request.workingFolder = FixturePath("passes");
    request.argv = {QOROPTIM_PROGRAM, "--level", "4", "--pass", pass, "--trace-passes", "count.s"};
    return RunProgram(request);
}

} // namespace qor::test
