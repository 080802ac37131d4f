// The build's assemble step: configuration values to assembler settings, the output files of
// clean, warning and failed assemblies, variant processing with the refilled symbols, and the
// RCALL limit that only compiler output takes.
#include "buildsys/AssembleStep.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/BuildHost.h"
#include "buildsys/CVariant.h"
#include "common/ChipClasses.h"
#include "tests/buildsys/support/VariantBuildRig.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::VariantBuildRig;

struct StepRig : VariantBuildRig {
    // The base class sets up the project first. The chip can be set in the body because target is
    // a member of this struct and exists by then.
    StepRig() : VariantBuildRig(test::ScratchFolder(), "prog") { target.profile.cpu = FindChipClass("QORC220"); }

    std::string Folder() { return project.Model().State().ProjectDir; }
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is returned. Binary mode keeps the line ends as written.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(Folder() + name, std::ios::binary) << text;
        return Folder() + name;
    }
    // errorFlag goes in as well as out: a test can set it beforehand to stand for a failed compile
    // step. The lines are passed by pointer and must live until the call returns; with null, the
    // text comes from the file at path. Directory and cache are kept between runs of one rig.
    AssembleOutcome Run(const std::string& path, bool compilerOutput = false,
                        const std::vector<std::string>* lines = nullptr) {
        AssembleStepRequest request;
        request.sourcePath = path;
        request.compilerOutput = compilerOutput;
        request.sourceLines = lines;
        return RunAssembleStep(Host(), directory, cache, request, target, definitions, errorFlag);
    }
    // Looks for part within single lines, so a text spread over two lines is not found. The lines
    // are fetched once, which makes both iterators belong to the same vector.
    bool LogHas(const std::string& part) {
        const auto lines = LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    AssembleStepTarget target;
    std::vector<std::string> definitions;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    bool errorFlag = false;
};

// The rows show which values must combine: trace needs debug as well, and register tracking needs
// compiler output and a nonzero OptimizeMode. {1,0,1} gives no tracking for an assembler source
// but does for compiler output, and 0x10 counts like 1.
TEST(AssembleStep, SettingsFollowTheConfiguration) {
    struct Case {
        int32_t debug;
        int32_t trace;
        int32_t optimize;
        bool compilerOutput;
        bool debugInfo;
        bool traceOn;
        bool extraListing;
    } cases[] = {
        {0, 0, 0, false, false, false, false}, {1, 0, 0, false, true, false, false},
        {1, 1, 0, false, true, true, false},   {0, 1, 0, false, false, false, false},
        {1, 0, 1, false, true, false, false},  {1, 0, 1, true, true, false, true},
        {1, 0, 0, true, true, false, false},   {0, 0, 0x10, true, false, false, true},
    };
    for (const Case& c : cases) {
        StepRig rig;
        rig.project.Settings([&](ProjectConfiguration& config) {
            config.DebugEnabled = c.debug;
            config.TraceEnabled = c.trace;
            config.OptimizeMode = c.optimize;
            config.AsmWarningLevel = 2;
        });
        // The host must hold symbols before the settings are made, or an empty buildDefines would
        // say nothing about the assembler source rows.
        rig.Host().FillDefines(nullptr, {"_QORLAN_BUILD_C_DISABLE_RCALL_=2"});
        const AssembleSettings settings = AssembleSettingsFor(rig.Host(), rig.target, c.compilerOutput);
        EXPECT_EQ(settings.debugInfo, c.debugInfo);
        EXPECT_EQ(settings.trace, c.traceOn);
        EXPECT_EQ(settings.registerTracking, c.extraListing);
        EXPECT_EQ(settings.warningLevel, 2);
        EXPECT_EQ(settings.target.cpu, FindChipClass("QORC220"));
        // Compiler output takes the symbols for its RCALL limit only; an assembler source gets
        // them after its variants are decided.
        EXPECT_EQ(settings.buildDefines.empty(), !c.compilerOutput);
    }
}

TEST(AssembleStep, WarningOnlySourceWritesListingAndObject) {
    StepRig rig;
    // 7 lies outside the levels 0 to 3, which yields a warning and no error, so the assembly still
    // runs to its end.
    const std::string source = rig.Write("warn.s", "$WARNING 7\n\tSEGMENT\tCODE\n\tRET\n");
    const AssembleOutcome outcome = rig.Run(source);
    EXPECT_FALSE(rig.errorFlag);
    EXPECT_EQ(outcome.warnings, 1) << testing::PrintToString(rig.Host().Log().Lines());
    EXPECT_TRUE(rig.LogHas("!W1 "));
    EXPECT_TRUE(rig.LogHas("$WARNING: allowed levels are 0 to 3"));
    EXPECT_FALSE(rig.LogHas("warning(s)")); // the totals line stays out of the log
    EXPECT_TRUE(fs::exists(rig.Folder() + "build/warn.lis"));
    EXPECT_TRUE(fs::exists(rig.Folder() + "build/warn.o"));
}

TEST(AssembleStep, ErrorSourceDeletesTheOldObject) {
    StepRig rig;
    const std::string source = rig.Write("bad.s", "\tSEGMENT\tCODE\n\tBOGUS\n");
    // The old object is planted so that its absence afterwards shows a deletion and not just that
    // nothing was written.
    std::ofstream(rig.Folder() + "build/bad.o") << "stale";
    // Registers the listing as an open document; the close call expected below depends on it.
    rig.documents.Add(rig.Folder() + "build/bad.lis");
    rig.Run(source);
    EXPECT_TRUE(rig.errorFlag);
    EXPECT_FALSE(fs::exists(rig.Folder() + "build/bad.o"));
    EXPECT_TRUE(fs::exists(rig.Folder() + "build/bad.lis"));
    EXPECT_GE(rig.Host().Log().ErrorCount(), 1u);
    // The open listing was closed before it was rewritten; an assembler source does not open it.
    EXPECT_EQ(rig.documents.calls, std::vector<std::string>{"close " + rig.Folder() + "build/bad.lis"});
}

TEST(AssembleStep, CompilerOutputWithErrorsOpensTheListing) {
    StepRig rig;
    // These lines stand in for the file: this test writes no main.s, and the step still assembles.
    // They use the compiler's .area form instead of SEGMENT.
    const std::vector<std::string> lines{"\t.area\ttext", "\tBOGUS"};
    rig.Run(rig.Folder() + "main.s", true, &lines);
    EXPECT_TRUE(rig.errorFlag);
    // The error points at the listing in build/, not at the source, and the listing is the
    // document opened next.
    EXPECT_TRUE(rig.LogHas("!E " + rig.Folder() + "build/main.lis(1) Assembly errors"));
    EXPECT_EQ(rig.documents.calls, std::vector<std::string>{"open " + rig.Folder() + "build/main.lis"});

    // A C file whose compile step failed is not assembled at all.
    StepRig failed;
    // A second rig is needed because the first has already produced a main.lis and log lines,
    // while this part checks that neither appears.
    failed.errorFlag = true;
    failed.Run(failed.Folder() + "main.s", true, &lines);
    EXPECT_FALSE(fs::exists(failed.Folder() + "build/main.lis"));
    EXPECT_TRUE(failed.Host().Log().Lines().empty());
}

TEST(AssembleStep, RcallLimitReachesCompilerOutputOnly) {
    const std::string text = "\tSEGMENT\tCODE\n\tRCALL\tR2\n\tRET\n";
    const std::vector<std::string> lines{"\t.area\ttext", "\tRCALL\tR2", "\tRET"};
    // The same RCALL is assembled twice under limit 2, as compiler lines and as a source file. The
    // error must come in the first pass and stay away in the second, which is why compilerOutput
    // itself is the expected value.
    for (const bool compilerOutput : {true, false}) {
        StepRig rig;
        rig.definitions = {"_QORLAN_BUILD_C_DISABLE_RCALL_=2"};
        rig.Host().FillDefines(nullptr, rig.definitions);
        const std::string source = rig.Write("r.s", text);
        rig.Run(source, compilerOutput, compilerOutput ? &lines : nullptr);
        EXPECT_EQ(rig.errorFlag, compilerOutput);
        EXPECT_EQ(rig.LogHas("RCALL/XRCALL not allowed in C"), compilerOutput);
    }
    // Defined without a value, the limit is 1: a warning.
    StepRig rig;
    // Just the host gets the symbol here; rig.definitions stays empty. The warning therefore shows
    // that the limit is taken from the host's symbols.
    rig.Host().FillDefines(nullptr, {"_QORLAN_BUILD_C_DISABLE_RCALL_"});
    rig.Run(rig.Folder() + "r.s", true, &lines);
    EXPECT_FALSE(rig.errorFlag);
    EXPECT_TRUE(rig.LogHas("RCALL/XRCALL in C"));
}

TEST(AssembleStep, VariantSourceIsAssembledWithTheChosenChipsSymbols) {
    StepRig rig;
    rig.definitions = {"BOARD=2"};
    const TargetProfile configuration = ChipTargetProfile(*FindChipClass("QORB710"));
    // Points at a local, which has to outlive the Run call below. It names the B710 while the rig
    // builds for the C220, so the two sets of symbols can be told apart.
    rig.target.symbols = &configuration;
    rig.Host().FillDefines(&configuration, rig.definitions);
    // The first branch applies to the chip and to BOARD=2. The second would bring in BOGUS, an
    // unknown instruction, so an assembly without errors shows that it was left out.
    const std::string source = rig.Write("v.s", "\tSEGMENT\tCODE\n$VARIANT QORC220, BOARD==2\n\tRET\n"
                                                "$VARIANT QORB720, _TARGET_IC==B720\n\tBOGUS\n$ENDVARIANT\n");
    std::ofstream(rig.Folder() + "build/v.o") << "stale";
    const AssembleOutcome outcome = rig.Run(source);
    EXPECT_FALSE(rig.errorFlag);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_TRUE(fs::exists(rig.Folder() + "build/v.o"));
    // The symbols were refilled for QORC220 and listed, because the source had variants.
    const std::string* ic = rig.Host().Defines().Find("_TARGET_IC");
    // ASSERT ends the test here, since the next line dereferences the pointer.
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(*ic, "C220");
    EXPECT_TRUE(rig.LogHas(" _TARGET_IC=C220"));
    // The source file itself is never rewritten.
    EXPECT_NE(VariantBuildRig::ReadText(source).find("$VARIANT QORC220"), std::string::npos);
}

TEST(AssembleStep, VariantFaultStopsTheStepWithoutSettingTheErrorFlag) {
    StepRig rig;
    // BOARD is defined nowhere in this rig, so the condition cannot be evaluated. Two lines are
    // logged for it, one for the variable and one for the expression, both naming the file without
    // its folder.
    const std::string source = rig.Write("v.s", "$VARIANT QORC220, BOARD==2\n\tRET\n$ENDVARIANT\n");
    std::ofstream(rig.Folder() + "build/v.o") << "stale";
    rig.Run(source);
    // The fault shows in the log and in the missing object, not in the flag. The old object still
    // has to go, and no listing is written.
    EXPECT_FALSE(rig.errorFlag);
    EXPECT_FALSE(fs::exists(rig.Folder() + "build/v.o"));
    EXPECT_FALSE(fs::exists(rig.Folder() + "build/v.lis"));
    EXPECT_TRUE(rig.LogHas("!E v.s(1) VARIANT: BOARD: Undefined variable"));
    EXPECT_TRUE(rig.LogHas("!E v.s(1) VARIANT: BOARD==2: Cannot evaluate expression"));
}

TEST(AssembleStep, SourceWithoutVariantsKeepsTheConfigurationsSymbols) {
    StepRig rig;
    const TargetProfile configuration = ChipTargetProfile(*FindChipClass("QORB710"));
    // The test itself never fills the host's symbols, so the B710 found below was put there by the
    // step from this profile, although the target chip is the C220.
    rig.target.symbols = &configuration;
    const std::string source = rig.Write("p.s", "\tSEGMENT\tCODE\n\tRET\n");
    rig.Run(source);
    EXPECT_FALSE(rig.errorFlag);
    const std::string* ic = rig.Host().Defines().Find("_TARGET_IC");
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(*ic, "B710");
    EXPECT_TRUE(rig.Host().Log().Lines().empty())
        << testing::PrintToString(rig.Host().Log().Lines()); // nothing listed, nothing reported
}

TEST(AssembleStep, UnreadableSourceIsReportedOnce) {
    StepRig rig;
    rig.Run(rig.Folder() + "missing.s");
    EXPECT_TRUE(rig.errorFlag);
    EXPECT_EQ(rig.Host().Log().Lines(),
              std::vector<std::string>{"!E " + rig.Folder() + "missing.s(1) Cannot open assembly source file"});
}

} // namespace
} // namespace qor
