// The windows a project load restores: plain editors only, in the saved order.
#include "ProjectLoadFixture.h"

#include "common/Numbers.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::LoadedDemo;
using Lines = std::vector<std::string>;

// Loads a project whose saved window list mixes editor files with other kinds of files, and checks
// which windows come up, in what order and with what selection. The list and the files it names go
// to disk before Load, and the fakes inside demo record what Load asks for. Saving afterwards
// shows that the written section holds just the windows that opened.
TEST(ProjectLoadWindows, OnlySourcesOpenAndNothingSwitchesProjects) {
    LoadedDemo demo;
    test::WriteFile(demo.dir + "other.dcp", "[CURRENTCONFIG]\r\n<default>\r\n");
    test::WriteFile(demo.dir + "prog.src", "nop\r\n");
    test::WriteFile(demo.dir + "lib.o", "");
    test::WriteFile(demo.dir + "dsp.a", "");
    // The .dcp, .src, .o and .a files exist on disk, so it is their kind that keeps them closed.
    demo.SetSection("WINDOWS",
                    Lines{"src\\util.s;12;14;0", "other.dcp;0;0;0", "prog.src", "lib.o;1;1;0", "dsp.a",
                          "missing.s;1;2;0", "SRC\\MAIN.S;40;45;0", "inc\\defs.inc"},
                    "");
    demo.Write();
    const std::string before = test::ReadFile(demo.file);

    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    const test::RecordingWindows& windows = demo.fakes.windows;
    // From the last line to the first; SRC\MAIN.S names src/main.s ignoring case.
    EXPECT_EQ(windows.opened, (Lines{demo.dir + "inc/defs.inc", demo.dir + "SRC/MAIN.S", demo.dir + "src/util.s"}));
    ASSERT_EQ(windows.ring.size(), 3u);
    // The last file opened is on top, so ring[0] is the first line of the section.
    EXPECT_EQ(windows.ring[0].path, demo.dir + "src/util.s");
    EXPECT_EQ(windows.ring[0].selectionStart, 12);
    EXPECT_EQ(windows.ring[0].selectionEnd, 14);
    // ring[2] is inc\defs.inc, whose line has no numbers; the save below writes its unknown
    // selection as -301932320.
    EXPECT_EQ(windows.ring[2].selectionStart, UnknownValueSigned);
    EXPECT_TRUE(windows.closed.empty());
    EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "begin"), 1);
    EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "end"), 1);
    EXPECT_TRUE(demo.prompt.Messages().empty());
    EXPECT_EQ(demo.model.State().ProjectFile, demo.file);
    EXPECT_EQ(demo.model.State().ProjectFiles.Size(), 3u);
    EXPECT_EQ(test::ReadFile(demo.file), before);
    // The state keeps all eight lines, also the five that opened nothing.
    EXPECT_EQ(demo.model.State().WindowList.size(), 8u);

    // Saved again most recent first: the order the file had, of what opened.
    ASSERT_TRUE(demo.Save());
    ProjectFileText saved = ProjectFileText::FromContent(test::ReadFile(demo.file));
    EXPECT_EQ(saved.SectionLines(saved.FindSection("WINDOWS")),
              (Lines{"src\\util.s;12;14;0", "SRC\\MAIN.S;40;45;0", "inc\\defs.inc;-301932320;-301932320;0"}));
}

} // namespace
} // namespace qor
