// The post-link step on a program that our own kyvasm and kyvbind built (the postlink fixture):
// the linked listing against the reviewed one, the line tables appended to the debug file and
// read back, the question about sources the link did not take, and the failures that end the
// step.
#include "debug/listing/PostLinkStep.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "buildsys/LineDatabase.h"
#include "buildsys/LineTables.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "tests/debug/support/PostLinkRig.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qor {
namespace {

namespace fs = std::filesystem;

class PostLinkStepRun : public ::testing::Test, public PostLinkRig {
protected:
    PostLinkStepRun() : PostLinkRig(test::ScratchFolder()) {}
};

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    SplitAtSeparator(lines, text, "\r\n", false);
    return lines;
}

TEST_F(PostLinkStepRun, ListsTheLinkedProgramAndAppendsItsLineTables) {
    const std::string debugFile = Read("build/app.dbg");
    prompt.Answer(PromptNo);
    ASSERT_TRUE(RunStep()) << testing::PrintToString(log);
    EXPECT_EQ(Read("build/app.lst"), Read("app.expected.lst"))
        << "review " << folder << "build/app.lst and copy it to the fixture when it is right";

    // The debug file keeps what the linker wrote and gains the tables behind it.
    const std::string written = Read("build/app.dbg");
    ASSERT_EQ(written.substr(0, debugFile.size()), debugFile);
    const std::vector<std::string> tail = CrLfLines(written.substr(debugFile.size()));
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ(tail[0], "KYVLIST A 413 2B");
    EXPECT_EQ(tail[2], "");
    EXPECT_EQ(tail[3], "WYX FILTER 3 2 25");
    EXPECT_EQ(tail[6], "WYX GAIN 0 0 0");

    // Read back, every Kyv pair points at a listing line of that address, and every Wyx pair
    // at a Wyx line of that address.
    std::vector<std::string> words;
    ASSERT_EQ(SplitAtBlanks(tail[0], words), 4u);
    LineDatabase database;
    std::string error;
    const std::vector<std::string_view> views(tail.begin(), tail.end());
    ASSERT_TRUE(ReadLineTables(views, 1, ParseHex(words[1]), ParseHex(words[2]), ParseHex(words[3]), database, error))
        << error;
    const std::vector<std::string> listing = CrLfLines(Read("build/app.lst"));
    EXPECT_EQ(database.ListingIndex().Count(), 10);
    for (const PairArray::Pair& pair : database.ListingIndex().Pairs()) {
        ASSERT_LT(static_cast<size_t>(pair.key), listing.size());
        EXPECT_TRUE(listing[pair.key].starts_with(HexString5(pair.value))) << listing[pair.key];
    }
    const WyxLineTable* filter = database.FindModule("FILTER");
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->Count(), 3);
    for (int32_t address = 0; address < 3; ++address)
        EXPECT_TRUE(listing[filter->Line(address)].starts_with(">" + HexString3(address))) << address;

    // Only the sources the link did not take are offered, a library member of the same name
    // among them.
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "The following files are not referenced:\r\n\r\nscale.s\r\nunused.s\r\n\r\n"
              "Should they set to ignored for this configuration\r\nto conserve some compilation time?");
    const ProjectFileList& files = project.Model().State().ProjectFiles;
    for (size_t i = 0; i < files.Size(); ++i)
        EXPECT_FALSE(files[i].ignored) << files[i].path;
    EXPECT_TRUE(Exists("build/app.lix"));
}

TEST_F(PostLinkStepRun, YesExcludesExactlyTheUnreferencedEntries) {
    // A file of the same name in another folder is another file and stays in the build.
    fs::create_directories(folder + "other");
    test::WriteFileBytes(folder + "other/unused.s", "\tRET\r\n");
    project.File(folder + "other/unused.s");
    // The link takes unused.o (the first unused.s, whose listing is gone): the other one is the
    // unreferenced source.
    Replace("build/app.mp", "\r\n   dsp.o:dsp.s\r\n", "\r\n   dsp.o:dsp.s\r\n   unused.o:unused.s\r\n");
    Replace("build/app.mp", "   0040D 0007 dsp.o:dsp.s\r\n",
            "   0040D 0007 dsp.o:dsp.s\r\n   00414 0000 unused.o:unused.s\r\n");
    prompt.Answer(PromptYes);
    ASSERT_TRUE(RunStep());
    EXPECT_NE(prompt.Messages()[0].text.find(":\r\n\r\nscale.s\r\nunused.s\r\n\r\n"), std::string::npos);
    const ProjectFileList& files = project.Model().State().ProjectFiles;
    for (size_t i = 0; i < files.Size(); ++i)
        EXPECT_EQ(files[i].ignored, files[i].path == folder + "scale.s" || files[i].path == folder + "other/unused.s")
            << files[i].path;
}

TEST_F(PostLinkStepRun, AnExistingListingIsLeftAsItIs) {
    test::WriteFileBytes(folder + "build/app.lst", "kept\r\n");
    const std::string debugFile = Read("build/app.dbg");
    EXPECT_TRUE(RunStep());
    EXPECT_EQ(Read("build/app.lst"), "kept\r\n");
    EXPECT_EQ(Read("build/app.dbg"), debugFile);
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(PostLinkStepRun, AMissingDebugFileFailsAfterTheListing) {
    fs::remove(folder + "build/app.dbg");
    prompt.Answer(PromptNo);
    EXPECT_FALSE(RunStep());
    EXPECT_EQ(Read("build/app.lst"), Read("app.expected.lst"));
    EXPECT_FALSE(Exists("build/app.dbg"));
    EXPECT_FALSE(Exists("build/app.lix"));
}

TEST_F(PostLinkStepRun, TheLineDatabaseIsEmptiedFirst) {
    LineDatabase database;
    database.SetListingLine(0x406, 99);
    options.lineDatabase = &database;
    prompt.Answer(PromptNo);
    ASSERT_TRUE(RunStep());
    EXPECT_EQ(database.ListingIndex().Count(), 0);
}

TEST(PostLinkStep, FailuresShowTheirReasonAndLeaveNoListing) {
    struct Case {
        const char* name;
        std::function<void(PostLinkRig&)> damage;
        const char* box;
    };
    const Case cases[] = {
        {"no image", [](PostLinkRig& r) { fs::remove(r.folder + "build/app.hex"); }, "Can't load Hexfile:\r\n"},
        {"no map", [](PostLinkRig& r) { fs::remove(r.folder + "build/app.mp"); },
         "Can't create Listfile:\r\nCannot open map file "},
        {"unknown module in the link order",
         [](PostLinkRig& r) {
             r.Replace("build/app.mp", "\r\n   dsp.o:dsp.s\r\n", "\r\n   dsp.o:dsp.s\r\n   lost.o:lost.s\r\n");
         },
         "Can't create Listfile:\r\nUnknown file to link:    lost.o:lost.s\r\n"},
        {"a module placed twice in one area",
         [](PostLinkRig& r) {
             r.Replace("build/app.mp", "   0040D 0007 dsp.o:dsp.s\r\n",
                       "   0040D 0007 dsp.o:dsp.s\r\n   0040D 0007 dsp.o:dsp.s\r\n");
         },
         "Can't create Listfile:\r\nUnable to add Module:    0040D 0007 dsp.o:dsp.s\r\n"},
        {"no label of a module in the map",
         [](PostLinkRig& r) { r.Replace("build/app.mp", "  _dsp_start\r\n", "  _elsewhere\r\n"); },
         "Unable to create Listfile for dsp.s:\r\n"},
    };
    for (const Case& c : cases) {
        PostLinkRig rig(test::ScratchFolder(std::string("case") + std::to_string(&c - cases)));
        c.damage(rig);
        EXPECT_FALSE(rig.RunStep()) << c.name;
        ASSERT_FALSE(rig.prompt.Messages().empty()) << c.name;
        EXPECT_TRUE(rig.prompt.Messages()[0].text.starts_with(c.box))
            << c.name << ": " << rig.prompt.Messages()[0].text;
        EXPECT_FALSE(rig.Exists("build/app.lst")) << c.name;
    }
}

TEST_F(PostLinkStepRun, OutOfSyncSymbolsAreShownAndTheListingStillWritten) {
    Replace("build/app.mp", "   0040B  _finish\r\n", "   0040C  _finish\r\n");
    prompt.Answer(PromptOk);
    prompt.Answer(PromptNo);
    ASSERT_TRUE(RunStep());
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[0].text, "Out of Sync on Symbol _finish: 0040C / 0040B in area Text");
    EXPECT_EQ(Read("build/app.lst"), Read("app.expected.lst"));
}

} // namespace
} // namespace qor
