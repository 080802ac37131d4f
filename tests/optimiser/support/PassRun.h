// Single steps of the optimiser over small texts, for the before/after tables of the pass tests:
// a function body wrapped into compiler output, loaded, run through the chosen steps of the
// three sequences, and the function's lines as the model holds them afterwards.
#pragma once
#include "optimiser/PassRegistry.h"
#include "tests/support/RunProgram.h"

#include <string>
#include <vector>

namespace qor {
class BuildDefines;
class LibrarySymbolSinkIf;
} // namespace qor

namespace qor::test {

struct PassRunSettings {
    int level = 2;
    bool emulateLxs = false;
    bool cxxx = false;
    // The build generates trace code.
    bool trace = false;
    // Register following over one region (0) or the whole function (1); -1: the level's.
    int scope = -1;
    // The steps allowed to run (compacting and collecting references always are); empty: all.
    std::vector<PassId> steps;
    LibrarySymbolSinkIf* symbols = nullptr;
    // The build symbols the passes read (the LXS threshold); null: none.
    const BuildDefines* defines = nullptr;
    // The page of the configuration's XDATA start.
    int xdataPage = 0;
};

struct PassRun {
    // Every function's lines after the write phase: labels as they are, instructions without
    // their leading blank ("LI R0,1").
    std::vector<std::string> body;
    // The text the writer makes of it.
    std::vector<std::string> output;
    std::vector<std::string> diagnostics;
};

// One function "_f" of the file "t.s" around the body. Body lines: "LI R0,1" for an instruction,
// "L3" for a label, "; int a -> BP-2" for a frame comment. head lines go in front, as they are.
std::vector<std::string> CompilerText(const std::vector<std::string>& body, const std::vector<std::string>& head = {});

PassRun RunSteps(const std::vector<std::string>& text, const PassRunSettings& settings);

// The load check as a pass that lost a load would meet it: the function "_f" loaded at the level,
// what it loads as it came in noted, then the instruction `lost` ("LI R3,7"; empty: none) emptied
// and the loads checked. The optimiser's build-log lines.
std::vector<std::string> LoadCheckAfterLosing(const std::vector<std::string>& text, int level, const std::string& lost);

// The body a pass should leave of the function: `after`, or when that is empty the body as it
// was (the pass must change nothing), under the function's label "_f".
std::vector<std::string> ExpectedBody(const std::vector<std::string>& before, const std::vector<std::string>& after);

// The lines, each ended by a line feed, for failure messages.
std::string Joined(const std::vector<std::string>& lines);

// qoroptim at level 4 with only the named pass, tracing the passes, on the passes fixture's
// count.s.
ProgramResult RunPassAlone(const std::string& pass);

} // namespace qor::test
