// The step sequences: which steps each level reaches in which order (goldens per level through
// qoroptim), the conditions on the chip and the build switches, the step selection, the region
// walk, and the registry's names.
#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "common/LineListFiles.h"
#include "optimiser/COptim.h"
#include "optimiser/OptimBuildLogReports.h"
#include "optimiser/PassRegistry.h"
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qor {
namespace {

// What one run leaves behind: the step lines in the order they were recorded, and the build log's
// lines, so a test can check both from the same run.
struct Traced {
    std::vector<std::string> trace;
    std::vector<std::string> diagnostics;
};

// The defaults describe a level 2 run on a chip that is not Cxxx and has LXS, without build
// defines. A test names just the fields it changes through designated initialisers, which must
// follow the declaration order.
struct Run {
    int32_t level = 2;
    bool cxxx = false;
    uint32_t targetFlags = TargetFlagHasLxs;
    const BuildDefines* defines = nullptr;
    // Empty keeps the step selection COptim starts with; it does not mean that no step is
    // selected.
    std::vector<PassId> only{};
};

// Runs the optimiser inside the test process over the count.s fixture. The options come by value,
// so a caller's copy keeps its own level and can be used again.
Traced TraceFixture(const Run& run, OptimOptions options = {}) {
    std::vector<std::string> lines;
    // A fatal assertion needs a function that returns void, so an unreadable fixture is recorded
    // as a failure here and the run goes on with whatever lines were read.
    EXPECT_TRUE(ReadTextFileLines(test::FixturePath("passes/count.s"), lines));
    // The level in the run replaces the one in the passed options. It is set before
    // PrepareForBuild, which therefore works on the final level together with the chip flags.
    options.level = run.level;
    options.PrepareForBuild(run.targetFlags);
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    bool failed = false;
    OptimBuildLogReports reports(log, failed);
    COptim optim(options, run.cxxx, reports, nullptr, {});
    optim.defines = run.defines;
    if (!run.only.empty()) {
        // The default selection has to be cleared first; setting bits on top of it would leave the
        // other steps selected as well.
        optim.selectedPasses.reset();
        for (PassId id : run.only)
            optim.selectedPasses.set(static_cast<size_t>(id));
    }
    Traced traced;
    // Set before loading, because the load phase already records steps. The optimiser writes
    // through this pointer, so the vector has to outlive both calls below.
    optim.passTrace = &traced.trace;
    optim.LoadAndAnalyse("count.s", "count", lines);
    optim.RunWritePhase();
    traced.diagnostics = log.Lines();
    return traced;
}

// "phase function step" of a trace line, without arguments and state.
std::string StepOf(const std::string& line) {
    const std::string step = line.substr(0, line.find(':'));
    const size_t third = step.find(' ', step.find(' ') + 1);
    return step.substr(0, step.find(' ', third + 1));
}

bool Lists(const Traced& traced, const std::string& line) {
    // The whole line has to match, arguments included: "lxs-conversion threshold=0" is not found
    // by a search for the step name alone. A negative check with a misspelt line would therefore
    // pass unnoticed.
    return std::ranges::find(traced.trace, line) != traced.trace.end();
}

TEST(OptimPassDriver, EachLevelReachesItsStepsInOrder) {
    // The level is used both as the argument and in the name of the golden file, so "-1" is
    // compared with level-1.trace. The checks are not fatal, so one wrong level does not hide the
    // others.
    for (const char* level : {"0", "1", "2", "3", "4", "-1"}) {
        test::ProgramRequest request;
        request.workingFolder = test::FixturePath("passes");
        request.argv = {QOROPTIM_PROGRAM, "--level", level, "--trace-passes", "count.s"};
        const test::ProgramResult run = test::RunProgram(request);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        // The program's whole output has to equal the golden byte for byte, so a step that is
        // added, dropped or moved at a level needs its trace file updated.
        EXPECT_EQ(run.output, test::ReadFileBytes(test::FixturePath(std::string("passes/level") + level + ".trace")))
            << "level " << level;
    }
}

TEST(OptimPassDriver, ChipAndBuildSwitchesGateTheirSteps) {
    // The base run for the comparisons below: the negative checks on it show that the same lines
    // in the Cxxx run come from the chip switch and not from the level.
    const Traced plain = TraceFixture({});
    EXPECT_FALSE(Lists(plain, "load _main cxxx-patterns"));
    EXPECT_FALSE(Lists(plain, "pass _main LongAccess"));
    // Without build defines the conversion still runs at this level, with a threshold of 0.
    EXPECT_TRUE(Lists(plain, "pass _main lxs-conversion threshold=0"));

    const Traced cxxx = TraceFixture({.cxxx = true});
    EXPECT_TRUE(Lists(cxxx, "load _main cxxx-patterns"));
    EXPECT_TRUE(Lists(cxxx, "pass _main LongAccess"));
    EXPECT_TRUE(Lists(cxxx, "write _main LongAccessForm"));
    EXPECT_FALSE(Lists(plain, "write _main LongAccessForm"));
    // After the last write step of the enabled sequence, the Cxxx chip keeps its pushes.
    EXPECT_EQ(std::ranges::count(cxxx.trace, "write _main push-pop"), 0);
    // The count is compared with exactly 1, so a second push-pop step in the write phase fails
    // just like a lost one.
    EXPECT_EQ(std::ranges::count(plain.trace, "write _main push-pop"), 1);

    // The custom level never tracks long-address symbols, even with every switch on.
    const Traced custom = TraceFixture({.level = CustomOptimLevel, .cxxx = true});
    EXPECT_FALSE(Lists(custom, "pass _main LongAccess"));

    // The run takes a pointer to the defines, so they have to be a local that lives past the call.
    // The text "12" must come out as threshold=12 in the step's arguments.
    BuildDefines defines;
    defines.DefineText(LxsThresholdSymbol, "12");
    EXPECT_TRUE(Lists(TraceFixture({.defines = &defines}), "pass _main lxs-conversion threshold=12"));

    // With the optimiser off, only a chip without LXS/STXS gets the conversion, at threshold 1.
    EXPECT_FALSE(Lists(TraceFixture({.level = 0}), "write _main lxs-conversion threshold=1"));
    // Clearing the flags takes away TargetFlagHasLxs, which the defaults set; the level stays 0,
    // so the chip flag alone makes the difference to the check before.
    EXPECT_TRUE(Lists(TraceFixture({.level = 0, .targetFlags = 0}), "write _main lxs-conversion threshold=1"));

    // The project switches gate the far-pointer rewriting and both call checks.
    OptimOptions noChecks;
    // These switches are passed in beside the run, and TraceFixture overwrites just the level, so
    // they reach PrepareForBuild as set here.
    noChecks.farPointerRewrite = 0;
    noChecks.checkCalls = 0;
    const Traced unchecked = TraceFixture({.level = 0}, noChecks);
    // Searches for the name inside the line instead of comparing lines, so the step is caught in
    // whatever phase, function or argument form it would appear.
    for (const char* step : {"far-pointers", "call-methods", "call-parameters"})
        EXPECT_EQ(std::ranges::count_if(unchecked.trace,
                                        [step](const std::string& line) { return line.find(step) != line.npos; }),
                  0)
            << step;
}

TEST(OptimPassDriver, OnlySelectedStepsRunOrShow) {
    // Level 4 is combined with a selection of two steps, so the selection has to hold back the
    // other steps of that level.
    const Traced traced = TraceFixture({.level = 4, .only = {PassId::Compact, PassId::RegisterFollow}});
    std::set<std::string> steps;
    for (const std::string& line : traced.trace)
        steps.insert(StepOf(line));
    // A step can run several times in a phase, so the lines are reduced to a set of step names.
    // Compact shows up in all three phases, register-follow just in the pass phase.
    EXPECT_EQ(steps, (std::set<std::string>{"load _main compact", "pass _main compact", "pass _main register-follow",
                                            "write _main compact"}));
    EXPECT_TRUE(traced.diagnostics.empty());
}

TEST(OptimPassDriver, RegionsStartAtLabelsThatDoNotBeginWithX) {
    const Traced traced = TraceFixture({.level = 2, .only = {PassId::LiLxStx}});
    // The step selected as LiLxStx is traced under the name LiFold. The comparison covers the
    // whole trace, so it also shows that the bookkeeping steps stay out when they are not
    // selected.
    EXPECT_EQ(traced.trace, (std::vector<std::string>{"pass _main LiFold region 0 lines 1-2",
                                                      "pass _main LiFold region 1 lines 3-6"}));
}

TEST(OptimPassDriver, RegistryNamesAreUniqueAndFound) {
    std::set<std::string> names;
    for (const PassEntry& entry : AllPasses()) {
        // The insertion reports false in its second member when the name is already there, which
        // is how a duplicate is found.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        // Addresses are compared, not contents: both lookups must return the registry's own entry,
        // so AllPasses has to hand out references to that same storage.
        EXPECT_EQ(FindPass(entry.name), &entry);
        EXPECT_EQ(&PassOf(entry.id), &entry);
    }
    // The names are already known to be unique, so their number equals the number of entries. An
    // id added without an entry changes PassCount and fails here.
    EXPECT_EQ(names.size(), PassCount);
    // An unknown name gives a null pointer, which callers have to test before use.
    EXPECT_EQ(FindPass("follow-dump"), nullptr);
    EXPECT_NE(PassOf(PassId::Compact).run, nullptr);
}

TEST(OptimPassDriver, QoroptimRefusesUnknownAndUnbuiltSteps) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    std::vector<Case> cases = {
        {{"--pass", "no-such-step", "count.s"}, "no step is named no-such-step"},
        {{"--level", "5", "count.s"}, "level must be -1 to 4"},
        {{"--define", "=1", "count.s"}, "--define needs a name"},
    };
    // A step without its function yet, while there is one.
    for (const PassEntry& entry : AllPasses())
        if (!entry.run) {
            // Takes the first entry whose function is null. Once no such entry is left the loop
            // adds nothing, and the three fixed cases remain.
            cases.push_back(
                {{"--pass", entry.name, "count.s"}, "the step " + std::string(entry.name) + " is not built yet"});
            break;
        }
    for (const auto& c : cases) {
        test::ProgramRequest request;
        request.workingFolder = test::FixturePath("passes");
        request.argv = {QOROPTIM_PROGRAM};
        request.argv.insert(request.argv.end(), c.arguments.begin(), c.arguments.end());
        const test::ProgramResult run = test::RunProgram(request);
        // A refused command line ends with 2, unlike the 1 of a run whose output cannot be
        // written. Nothing may reach standard output, so a caller cannot take a refusal for a
        // result.
        EXPECT_EQ(run.exitStatus, 2) << c.message;
        EXPECT_TRUE(run.output.empty()) << c.message;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }

    test::ProgramRequest request;
    request.workingFolder = test::FixturePath("passes");
    // A picked pass runs on the model as loaded: the load phase's analysis and the bookkeeping stay.
    request.argv = {QOROPTIM_PROGRAM, "--pass", "LiFold", "--trace-passes", "count.s"};
    const test::ProgramResult run = test::RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // The comparison is exact, so repeated compact steps count and their order matters. Standard
    // output holds just the trace here, without the optimised text.
    EXPECT_EQ(run.output, "load _main analyse-lxs\nload _main analyse-frame\nload _main call-methods\n"
                          "load _main compact\nload _main collect-references\n"
                          "pass _main call-parameters\n"
                          "pass _main LiFold region 0 lines 1-2\npass _main LiFold region 1 lines 3-5\n"
                          "pass _main compact\nwrite _main compact\nwrite _main compact\n"
                          "write _main lower-pseudo\nwrite _main compact\n");
}

// A pass picked alone still gets a register-interface callee's arguments into its registers: the
// call methods turn the call into one through registers, so the pushes before it must go too.
TEST(OptimPassDriver, APickedPassKeepsTheArgumentsOfRegisterCalls) {
    // File names are appended directly, so the folder's path has to end with a separator.
    const std::string folder = test::ScratchFolder("regcall");
    std::filesystem::copy_file(test::FixturePath("lib/regcall.a"), folder + "regcall.a");
    // R5 with 2 is pushed first and R4 with 7 last. The arguments thus start on the stack and have
    // to end up in the callee's registers.
    const std::vector<std::string> input =
        test::CompilerText({"LI R4,7", "LI R5,2", "XPUSH R5", "XPUSH R4", "XCALL _f", "XRET"});
    ASSERT_TRUE(WriteTextFileLines(input, folder + "in.s", false));
    for (const char* pass : {"LiFold", "register-follow", "push-pop"}) {
        SCOPED_TRACE(pass);
        test::ProgramRequest request;
        request.workingFolder = folder;
        // The library, input and output are named relative to the working folder set above, which
        // is why regcall.a was copied there.
        request.argv = {QOROPTIM_PROGRAM, "--level", "4", "--lib", "regcall.a", "--pass", pass, "in.s", "-o", "out.s"};
        const test::ProgramResult run = test::RunProgram(request);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        std::vector<std::string> output;
        ASSERT_TRUE(ReadTextFileLines(folder + "out.s", output));
        const std::string text = test::Joined(output);
        // The register lists belong to the callee's name: the first gives the parameters, R0 and
        // R1, the second the preserved registers, R2 and R3.
        EXPECT_NE(text.find("LCALL\t_f$R0R1$R2R3"), std::string::npos) << text;
        EXPECT_EQ(text.find("XPUSH"), std::string::npos) << text;
        // The text checks show the new form of the call but not that 7 and 2 reach the right
        // registers; comparing the behaviour of both programs covers that.
        EXPECT_EQ(test::CompareBehaviour(input, output).differences, std::vector<std::string>());
    }
}

// -o takes a device or a pipe as it is (nothing to replace there); a write that fails is a failed
// run, and a folder is no output file.
TEST(OptimPassDriver, OutputGoesToDevicesAndFailsWhereItCannotBeWritten) {
    const std::string folder = test::ScratchFolder("outputs");
    // /dev/null accepts whatever is written, /dev/full opens but fails writes for lack of space,
    // and the last case names the scratch folder itself.
    for (const auto& [output, status] :
         {std::pair{std::string("/dev/null"), 0}, std::pair{std::string("/dev/full"), 1}, std::pair{folder, 1}}) {
        SCOPED_TRACE(output);
        test::ProgramRequest request;
        request.workingFolder = test::FixturePath("passes");
        request.argv = {QOROPTIM_PROGRAM, "-o", output, "count.s"};
        const test::ProgramResult run = test::RunProgram(request);
        EXPECT_EQ(run.exitStatus, status) << run.errors;
        // Compares two truth values, so the message has to appear in the failing runs and must be
        // absent from the successful one.
        EXPECT_EQ(run.errors.find("cannot write") != std::string::npos, status != 0) << run.errors;
    }
}

} // namespace
} // namespace qor
