// Compile Current File headless: the log it writes, what it leaves on disk (never the user's
// own assembler source, never an image), the source that is no project file, the C tools that
// cannot run, and the old trace.h that only a program build rewrites.
#include "buildsys/BuildDriver.h"

#include "buildsys/TraceHeader.h"
#include "support/BuildStepDoubles.h"
#include "support/UpToDateRig.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

using test::HoldsPrefix;

using test::UpToDateRig;

// A test makes a rig, runs BuildSingleFile through it, and then compares three things with what it
// expects: the lines in the host's log, the files in the rig's folder, and the flags and prompt
// messages left behind. The C compile step and the build pane are doubles that record their calls,
// so a C source gets its assembler text from the script set up in the constructor. The last test
// also calls the trace.h functions directly on the same folder, after the driver has run.
struct SingleFileRig : UpToDateRig {
    SingleFileRig() {
        // The step's output is keyed by the full source path, the same string the tests pass to
        // Build, so both must be put together from the same folder.
        compile.projectFolder = folder;
        compile.outputs[folder + "src/util.c"] = "\tSEGMENT\tCODE\r\n";
        // A debug file from an earlier build has to exist first. Without it the later check that
        // build/proj.dbg is gone would prove nothing.
        File("build/proj.dbg", ImageAt);
        // The user's own assembler source beside the C source: no project file, never touched.
        File("src/util.s", SourcesAt, "; written by hand\r\n");
    }
    // The driver lives for this one call only. What a test looks at afterwards is in host, compile
    // and pane, which belong to the rig.
    void Build(const std::string& path, bool ownCompileStep = false) {
        BuildDriverParts parts;
        parts.compile = ownCompileStep ? nullptr : &compile;
        parts.pane = &pane;
        BuildDriver(host, parts).BuildSingleFile(path);
    }
    const std::vector<std::string>& Log() { return host.Log().Lines(); }

    test::ScriptedCompileStep compile;
    test::RecordingBuildPane pane;
};

TEST(SingleFileBuild, CSourceLeavesNoCompilerOutputAndNoImage) {
    SingleFileRig rig;
    rig.Build(rig.folder + "src/util.c");
    const std::vector<std::string>& log = rig.Log();
    ASSERT_GE(log.size(), 2u);
    // The heading shows the path relative to the project folder, while the compile step below is
    // called with the full path.
    EXPECT_EQ(log[0], "---- Building file: src/util.c Configuration: <default>  ---- (0.00 +0.000)");
    EXPECT_EQ(log[1], "Defined variables: (0.00 +0.000)");
    EXPECT_EQ(log.back(), "Build completed 0 Error(s) 0 Warning(s) (0.00 +0.000)");
    EXPECT_EQ(rig.compile.calls, std::vector<std::string>{rig.folder + "src/util.c"});
    EXPECT_TRUE(rig.Exists("src/util.s")); // the user's source beside the C file
    // The file still existing would not rule out that it was overwritten, so its bytes are
    // compared as well.
    EXPECT_EQ(test::ReadFileBytes(rig.folder + "src/util.s"), "; written by hand\r\n");
    EXPECT_FALSE(rig.Exists("build/proj.hex"));
    EXPECT_FALSE(rig.Exists("build/proj.dbg"));
    EXPECT_TRUE(rig.Exists("build/proj.log"));
    EXPECT_TRUE(rig.Exists("build/util.o")); // nothing was linked or replaced
    EXPECT_FALSE(rig.host.flags.buildFailed);
    // A good single-file build still leaves the image marked as not up to date, in step with the
    // removed .hex and .dbg files.
    EXPECT_FALSE(rig.host.flags.imageUpToDate);
    EXPECT_EQ(rig.pane.calls, (std::vector<std::string>{"update last", "reset position", "discard debug", "update"}));
}

TEST(SingleFileBuild, AssemblerSourceIsCheckedWithoutAnObject) {
    SingleFileRig rig;
    rig.File("src/main.s", 0, "\tPUBLIC\t_main\r\n\tSEGMENT\tCODE\r\n_main\tNOSUCHOP\r\n");
    // The object is removed beforehand, so one found after the build could only have been written
    // by it.
    std::filesystem::remove(rig.folder + "build/main.o");
    rig.Build(rig.folder + "src/main.s");
    EXPECT_TRUE(HoldsPrefix(rig.Log(), "!E " + rig.folder + "src/main.s(3)"));
    EXPECT_EQ(rig.Log().back(), "Build completed 1 Error(s) 0 Warning(s) (0.00 +0.000)");
    EXPECT_TRUE(rig.host.flags.buildFailed);
    EXPECT_FALSE(rig.Exists("build/main.o"));
    EXPECT_FALSE(rig.Exists("build/proj.hex"));
}

TEST(SingleFileBuild, FileOutsideTheProjectOnlyShowsAMessage) {
    SingleFileRig rig;
    rig.Build(rig.folder + "src/util.s");
    ASSERT_EQ(rig.prompt.Messages().size(), 1u);
    EXPECT_EQ(rig.prompt.Messages()[0].text, rig.folder + "src/util.s: could not locate project file");
    EXPECT_FALSE(HoldsPrefix(rig.Log(), "Build completed"));
    // This refusal comes before any log file is written, unlike the C tools that cannot run, where
    // build/proj.log exists but lacks the closing line.
    EXPECT_FALSE(rig.Exists("build/proj.log"));
}

TEST(SingleFileBuild, CToolsThatCannotRunEndWithoutTheClosingLine) {
    SingleFileRig rig;
    rig.compile.toolsRun = false;
    rig.Build(rig.folder + "src/util.c");
    EXPECT_TRUE(rig.host.flags.buildFailed);
    EXPECT_FALSE(HoldsPrefix(rig.Log(), "Build completed"));
    EXPECT_TRUE(rig.Exists("build/proj.log"));
    EXPECT_FALSE(rig.Exists("build/proj.hex"));
}

TEST(SingleFileBuild, OldTraceHeaderOnlyWarnsWhileTheProgramBuildRewritesIt) {
    SingleFileRig rig;
    // The two lines end differently, CR LF and then LF alone, so a rewrite that evened out the
    // line ends would fail the byte comparisons below.
    const std::string old = "#define TRACE_OLD 1\r\nvoid trace(int);\n";
    rig.File("inc/trace.h", 0, old);
    rig.host.flags.traceActive = true;
    rig.Build(rig.folder + "src/util.c");
    ASSERT_EQ(rig.prompt.Messages().size(), 1u);
    EXPECT_EQ(rig.prompt.Messages()[0].text, "Warning: trace.h, new version required");
    EXPECT_EQ(test::ReadFileBytes(rig.folder + "inc/trace.h"), old);

    FixTraceHeader({rig.folder + "inc/"}, rig.host.Log());
    // Only the first line changes; the other lines keep their own ends.
    EXPECT_EQ(test::ReadFileBytes(rig.folder + "inc/trace.h"), "//" + old);
    // A second pass must change nothing: the first line now starts with "//#define", which no
    // longer counts as old, so the slashes are not added twice.
    FixTraceHeader({rig.folder + "inc/"}, rig.host.Log());
    EXPECT_EQ(test::ReadFileBytes(rig.folder + "inc/trace.h"), "//" + old);
    EXPECT_EQ(FindOldTraceHeader({rig.folder + "inc/"}), "");
    // An empty file and one starting with "#ifndef" count as current. "#undefined" counts as old
    // although it is no directive, because only the leading "#undef" is compared.
    for (const char* current : {"", "#ifndef TRACE_H\r\n#define TRACE_H\r\n", "#undefined\r\n"}) {
        rig.File("inc/trace.h", 0, current);
        const bool old = std::string(current).starts_with("#undef");
        EXPECT_EQ(FindOldTraceHeader({rig.folder + "inc/"}).empty(), !old) << current;
    }
}

} // namespace
} // namespace qor
