// The optimiser as the build driver calls it: the configuration's settings taken at every build,
// the wrapper objects it chooses handed to the link, and one C file's size line in the log.
#include "optimiser/BuildOptimiser.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "tests/buildsys/support/BuildProjectFixture.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qor {
namespace {

// Surroundings for one build: a scratch project with two one-symbol libraries, a host over test
// services, and the build optimiser joined to the optimiser whose options the tests read. Members
// are made in the order they stand, and host and build are made from members above them, so that
// order must be kept. The constructor body changes the settings only after build exists, which
// leaves PrepareBuild to pick them up.
struct OptimiserRig {
    OptimiserRig() : folder(test::ScratchFolder()), project(folder, "radio") {
        Write("lib/libckyv.a", ".start\nXH\nH 01\nM printf.s\nS _printf Def0000\nT 00\n.end\n");
        Write("lib/libcrtkyv.a", ".start\nXH\nH 01\nM crt.s\nS __start Def0000\nT 00\n.end\n");
        project.Settings([&](ProjectConfiguration& c) {
            c.LibraryFolders = {folder + "lib/"};
            ParseTargetProfile(c.Profile, "QORB620");
        });
    }

    void Write(const std::string& name, const std::string& text) {
        // Names such as obj/foo.o bring their own subfolder, which must exist before the file can
        // be written. The name is joined straight onto folder, so folder has to end in a separator
        // for the file to land inside it.
        std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
        test::WriteFileBytes(folder + name, text);
    }

    std::string folder;
    ScriptedPrompt prompt;
    ManualClock clock;
    test::RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    test::BuildProjectFixture project;
    BuildHost host{BuildHostServices{prompt, clock, documents, environment}, project.Model()};
    CProjectOptim optimiser;
    BuildProjectOptimiser build{host, optimiser};
    bool failed = false;
};

TEST(BuildOptimiser, TakesTheConfigurationsSettingsAtEveryBuild) {
    OptimiserRig rig;
    rig.project.Settings([](ProjectConfiguration& c) { c.COptimizationLevel = 4; });
    rig.build.PrepareBuild(rig.host.Log(), rig.failed);
    EXPECT_EQ(rig.optimiser.options.level, 4);
    // The QORB620 has no LXS/STXS of its own.
    EXPECT_TRUE(rig.build.EmulateLxs());

    // Level and chip both change between two builds of the same object. Values kept from the first
    // build would show as level 4 and LXS still emulated.
    rig.project.Settings([](ProjectConfiguration& c) {
        c.COptimizationLevel = 1;
        ParseTargetProfile(c.Profile, "QORB710");
    });
    rig.build.PrepareBuild(rig.host.Log(), rig.failed);
    EXPECT_EQ(rig.optimiser.options.level, 1);
    EXPECT_FALSE(rig.build.EmulateLxs());
    EXPECT_FALSE(rig.failed);
}

TEST(BuildOptimiser, WrapperObjectsItChoosesReachTheLinkAndLastBuildsAreForgotten) {
    OptimiserRig rig;
    rig.Write("obj/foo.o", "XH\nH 01 areas\nM foo.s\nS _foo Def0000\nS _bar Ref0000\nT 00\n");
    rig.Write("obj/foo_XW.o", "XH\nH 01 areas\nM foo_XW.s\nS _bar Def\nT 00\n");
    // A name left by an earlier build, put in by hand: if PrepareBuild kept it, the link would be
    // handed an object this build did not choose.
    rig.host.wrapperObjects = {"last-build_XW.o"};
    rig.build.PrepareBuild(rig.host.Log(), rig.failed);
    EXPECT_TRUE(rig.host.wrapperObjects.empty());
    // foo.o refers to _bar, which neither library defines but foo_XW.o beside it does, so the
    // selection is expected to name that wrapper.
    rig.build.ParseLibraries();
    rig.build.LoadProjectObject(rig.folder + "obj/foo.o");
    rig.build.SelectLibraryModules();
    EXPECT_EQ(rig.host.wrapperObjects, std::vector<std::string>{rig.folder + "obj/foo_XW.o"});
    EXPECT_EQ(rig.host.Log().Lines(), std::vector<std::string>{"Parsing libraries... (0.00 +0.000)"});
    EXPECT_FALSE(rig.failed);
}

TEST(BuildOptimiser, OneCFileIsOptimisedWithItsSizeLineInTheLog) {
    OptimiserRig rig;
    rig.build.PrepareBuild(rig.host.Log(), rig.failed);
    rig.host.Log().AppendBuildLine("Compiling src/t.c");
    std::unique_ptr<FileOptimiserIf> file = rig.build.NewFileOptimiser();
    // A register copied onto itself is dropped when the pseudo-instructions are lowered; the rig's
    // chip lacks the extended instructions, so the XRET becomes LI R7,1 and LJMP __XRET.
    std::vector<std::string> lines = {"\tPUBLIC\t_t", "\t.area\ttext", "\t.dbfunc e t _t fV",
                                      "_t",           "\t.dbline\t2",  "\tLW\tR1,R1",
                                      "\tXRET",       "\t.dbend"};
    file->LoadAndAnalyse(rig.folder + "src/t.c", rig.folder + "t.s", lines);
    std::vector<std::string> output;
    file->OptimizeAndWrite(lines, output);
    // Sizes count words: LW and XRET take one each, which gives 2. Afterwards the LW is gone, LI
    // R7,1 takes one word and LJMP two, which gives 3, and the log shows the growth as (3 - 2) / 2
    // = +50%.
    EXPECT_EQ(file->OriginalSize(), 2);
    EXPECT_EQ(file->NewSize(), 3);
    EXPECT_EQ(rig.host.Log().Lines().back(), "Optimizing src/t.c size= 2 new size= 3 [ EMUL +50% ] (0.00 +0.000)");
    EXPECT_EQ(std::count(output.begin(), output.end(), "\tLW\tR1,R1"), 0);
    EXPECT_FALSE(rig.failed);
}

} // namespace
} // namespace qor
