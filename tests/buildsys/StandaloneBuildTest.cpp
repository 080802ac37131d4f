// The build of a program from the editor without a project: which document F7 builds, the
// listing and the program written beside the source (".lst"/".bin" for an absolute ".src",
// ".lis"/".o" for a relocatable ".s"), the browse information written once, the encryption of
// the image, and a listing that cannot be written failing the build without leaving an image.
#include "buildsys/StandaloneBuild.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/SequentialFiles.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/BrowseInfoFakes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Two steps are tested apart: ChooseStandaloneSource picks a path from the current document and
// the open ones, and RunStandaloneBuild assembles the lines it is given and writes the results.
// The fixture keeps the environment, symbol directory, read cache and browse state, so two builds
// within one test share them. The source text travels in the request, and no test here writes a
// source file to disk. Each build test then compares the returned StandaloneResult with the files
// found in the scratch folder.
TEST(StandaloneBuild, ChoosesTheSourceOfTheDocument) {
    const struct {
        const char* document;
        // Other documents matter only when the current one is neither C nor assembler. A C
        // document is refused even with /w/a.s open, and /w/x.s is taken before the open /w/y.src.
        // For /w/x.inc the search passes over the file itself and notes.txt and takes /w/x.S, so
        // the case of the ending does not count.
        std::vector<std::string> open;
        const char* source;
        const char* refusal;
    } cases[] = {
        {"/w/x.c", {"/w/a.s"}, nullptr, "C files should be declared in a project to be compiled"},
        {"/w/x.SRC", {}, "/w/x.SRC", ""},
        {"/w/x.s", {"/w/y.src"}, "/w/x.s", ""},
        {"/w/x.inc", {"/w/x.inc", "/w/notes.txt", "/w/x.S", "/w/y.src"}, "/w/x.S", ""},
        {"/w/x.inc", {"/w/x.inc"}, nullptr, "No assembler source document found, cannot build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const StandaloneChoice choice = ChooseStandaloneSource(c.document, c.open);
        // A missing path and a null source both turn into an empty string here, so refused and
        // accepted cases go through the same comparison.
        EXPECT_EQ(choice.sourcePath.value_or(""), c.source ? c.source : "");
        EXPECT_EQ(choice.refusal, c.refusal);
    }
}

// GoogleTest makes a new fixture object for each test, so the symbols, cache and browse state
// gathered by one test do not reach the next.
class StandaloneBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::ScratchFolder();
        environment.projectFolder = folder;
        // Output and project folder are the same, which is why listing and image are expected
        // beside the source name. The folder path ends in a slash, so names are simply appended to
        // it.
        environment.outputFolder = folder;
        settings.target = TargetProfile();
    }
    // The name only decides the paths and the kind of program; the text comes from lines. Since
    // start defaults to true, a false startTarget in a result means the build held the start back,
    // not that none was asked for.
    StandaloneResult Build(const std::string& name, const std::vector<std::string>& lines, bool start = true) {
        StandaloneRequest request;
        request.sourcePath = folder + name;
        request.lines = lines;
        request.settings = settings;
        request.start = start;
        const StandaloneBrowse browse{state, services};
        return RunStandaloneBuild(environment, directory, cache, request, &browse);
    }
    std::string Read(const std::string& name) { return test::ReadFileBytes(folder + name); }
    bool Exists(const std::string& name) { return fs::exists(folder + name); }

    std::string folder;
    HeadlessBuildEnvironment environment;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    AssembleSettings settings;
    ScriptedPrompt prompt;
    test::RecordingBrowseDebugger debugger;
    test::RecordingWatchLists watches;
    test::RecordingBrowsePanes panes;
    // This must stay below prompt, debugger, watches and panes: members are initialised in the
    // order of their declaration, and this one is built from those four. The panes double fills
    // two of the five places.
    BrowseInfoServices services{prompt, panes, debugger, watches, panes};
    AssemblerProgramState state;
};

// An absolute program: its code at 0x400, and the XDATA page the frame takes over.
const std::vector<std::string> AbsoluteProgram{"\tORG 0x400   ", "start\tLI R1,5\t", "\tDW 0x1234, 0xABCD",
                                               "XDATAPAGE EQU 3"};

TEST_F(StandaloneBuildTest, AbsoluteProgramGivesListingImageAndBrowseInformation) {
    const StandaloneResult r = Build("prog.src", AbsoluteProgram);
    EXPECT_EQ(r.errors, 0) << (r.messages.empty() ? "" : r.messages.front());
    EXPECT_TRUE(r.succeeded);
    EXPECT_TRUE(r.startTarget);
    EXPECT_FALSE(r.relocatable);
    EXPECT_EQ(r.listingPath, folder + "prog.lst");
    EXPECT_EQ(r.outputPath, folder + "prog.bin");
    EXPECT_EQ(r.xdataPage, 3u);
    // LI takes the single word at 0x400, so the DW line is listed at 00401.
    EXPECT_NE(Read("prog.lst").find("00401\t1234 \t\tDW 0x1234, 0xABCD\r\n"), std::string::npos);
    const std::string image = Read("prog.bin");
    // The file starts at word 0 and a word takes two bytes. The last word is at 0x402, which gives
    // 0x403 words, or 2054 bytes.
    ASSERT_EQ(image.size(), 0x403u * 2);
    // Byte 0x800 is word 0x400. Words are stored low byte first: 0x0105 becomes 05 01, 0x1234
    // becomes 34 12 and 0xABCD becomes CD AB.
    EXPECT_EQ(image.substr(0x800), std::string("\x05\x01\x34\x12\xCD\xAB", 6));
    EXPECT_TRUE(Exists("prog.dap"));
    EXPECT_FALSE(Exists("prog.lis"));
    // What the Build Report shows: the code from its first origin, the XDATA page.
    EXPECT_FALSE(r.memoryUse.relocatable);
    EXPECT_EQ(r.memoryUse.codeStart, 0x400u);
    // Sizes here count words, not bytes: one for LI and two for DW.
    EXPECT_EQ(r.memoryUse.codeSize, 3u);
    EXPECT_TRUE(r.memoryUse.xdataPageSet);
    EXPECT_EQ(r.memoryUse.xdataPage, 3u);
    EXPECT_EQ(r.memoryUse.xdataSize, 0u);
    EXPECT_FALSE(r.memoryUse.trace);
    // What the debugger takes over: the image to load, the Kyv program's segments, its page.
    ASSERT_TRUE(r.layout);
    EXPECT_EQ(r.layout->imagePath, folder + "prog.bin");
    EXPECT_EQ(r.layout->listingPath, folder + "prog.lst");
    EXPECT_TRUE(r.layout->wyxPrograms.empty());
    EXPECT_EQ(r.layout->codeStart, 0x400u);
    EXPECT_EQ(r.layout->codeSize, 3u);
    EXPECT_EQ(r.layout->xdataPage, 3u);
}

TEST_F(StandaloneBuildTest, TheSourcesOutputNameNamesListingAndImageInItsOwnCase) {
    const StandaloneResult r = Build("prog.src", {"\t$NAME MyProg", "\tORG 0x400", "\tRET"});
    ASSERT_TRUE(r.succeeded) << (r.messages.empty() ? "" : r.messages.front());
    EXPECT_EQ(r.listingPath, folder + "MyProg.lst");
    EXPECT_EQ(r.outputPath, folder + "MyProg.bin");
    // $NAME renames the listing and the image only; the browse file keeps the name of the source.
    EXPECT_EQ(r.browsePath, folder + "prog.dap");
    EXPECT_TRUE(Exists("MyProg.lst"));
    EXPECT_TRUE(Exists("MyProg.bin"));
    EXPECT_FALSE(Exists("prog.bin"));

    // A name that reaches into another folder writes nothing at all.
    for (const char* name : {"../away", "sub/away", "sub\\away", ".."}) {
        // The four names cover a parent folder, a subfolder with either kind of slash, and the
        // bare "..". The backslash is refused too, although it is an ordinary file name character
        // on POSIX systems. A different source name keeps the files of the first build out of the
        // checks below.
        const StandaloneResult away = Build("other.src", {std::string("\t$NAME ") + name, "\tORG 0x400", "\tRET"});
        EXPECT_FALSE(away.succeeded) << name;
        EXPECT_FALSE(away.startTarget) << name;
        ASSERT_FALSE(away.messages.empty()) << name;
        EXPECT_EQ(away.messages.back(), "!E " + folder + "other.src(1) $NAME " + name +
                                            ": the output name must be a file name without folder");
        EXPECT_FALSE(Exists("other.lst")) << name;
        EXPECT_FALSE(Exists("other.bin")) << name;
    }
    // This is where "../away" would have put its image if it had been used as a path.
    EXPECT_FALSE(fs::exists(folder + "../away.bin"));
}

TEST_F(StandaloneBuildTest, TheLayoutCarriesTheTargetTheProgramNamed) {
    settings.target = TargetProfile();
    // The settings hold the default target, so QORB620 in the layout can only come from the
    // $TARGET line.
    const StandaloneResult r = Build("prog.src", {"\t$TARGET QORB620", "\tORG 0x400", "\tRET"});
    ASSERT_TRUE(r.succeeded) << (r.messages.empty() ? "" : r.messages.front());
    ASSERT_TRUE(r.layout);
    EXPECT_EQ(r.layout->target.Cpu().name, std::string("QORB620"));
    // The program has no XDATAPAGE line, so the page stays unset.
    EXPECT_FALSE(r.layout->xdataPage);
}

TEST_F(StandaloneBuildTest, RelocatableProgramGivesObjectAndLis) {
    const StandaloneResult r = Build("prog.s", {"func\tLI R1,5", "\tRET"});
    EXPECT_TRUE(r.succeeded);
    EXPECT_TRUE(r.relocatable);
    EXPECT_EQ(r.listingPath, folder + "prog.lis");
    EXPECT_EQ(r.outputPath, folder + "prog.o");
    EXPECT_NE(Read("prog.o").find("V 010000 0105\r\n"), std::string::npos);
    EXPECT_FALSE(Exists("prog.bin"));
    EXPECT_FALSE(r.xdataPage);
    // A relocatable program yields an object and no image, so there is no layout to hand to the
    // debugger.
    EXPECT_FALSE(r.layout);
    std::string areas;
    for (const StandaloneMemoryUse::Area& area : r.memoryUse.areas)
        areas += area.name + ":" + std::to_string(area.size) + " ";
    // LI and RET take one word each in text. Areas without content are still reported, with size
    // 0.
    EXPECT_EQ(areas, "cst:0 text:2 fixd:0 ");
}

TEST_F(StandaloneBuildTest, DeclaredRegionsAreEncryptedInTheImage) {
    std::vector<std::string> lines = AbsoluteProgram;
    // Both lines go in front of the program and take up no words, so the code still starts at
    // 0x400 and the region covers all three of its words.
    lines.insert(lines.begin(),
                 {"\t$AESKEY 0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F", "\t$AESREGION 0x400-0x403,0,0xFF"});
    const StandaloneResult r = Build("prog.src", lines);
    ASSERT_TRUE(r.succeeded) << (r.messages.empty() ? "" : r.messages.front());
    const std::string image = Read("prog.bin");
    // Encryption changes words in place, so the image is as long as the plain one.
    ASSERT_EQ(image.size(), 0x403u * 2);
    // Word mode from word 0x400: block 0 of the key, its words 0 to 2.
    Key128 key;
    ASSERT_TRUE(key.Parse("0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F"));
    // The encrypted block serves as a key stream: word i of the region is XORed with word i of the
    // block. The key itself never touches the program words directly.
    const std::array<uint16_t, 8> block = key.EncryptCheckBlock(0);
    const uint16_t plain[] = {0x0105, 0x1234, 0xABCD};
    for (int i = 0; i < 3; ++i) {
        // The casts to uint8_t come first because char may be signed: a byte such as 0xCD would
        // otherwise widen to a negative number and fill the upper half of the word. For i = 1 the
        // bytes are 0x802 and 0x803.
        const uint16_t word = uint16_t(uint8_t(image[0x800 + 2 * i]) | uint8_t(image[0x801 + 2 * i]) << 8);
        EXPECT_EQ(word, plain[i] ^ block[size_t(i)]) << i;
    }
}

TEST_F(StandaloneBuildTest, ErrorsWriteNoStartAndTheBrowseFileOnlyOnce) {
    // The known text shows whether a failed build touches an existing browse file.
    test::WriteFileBytes(folder + "prog.dap", "kept");
    const StandaloneResult r = Build("prog.src", {"\tORG 0x400", "\tNOSUCH R1"});
    EXPECT_GT(r.errors, 0);
    EXPECT_FALSE(r.succeeded);
    EXPECT_FALSE(r.startTarget);
    EXPECT_FALSE(r.layout);
    EXPECT_EQ(Read("prog.dap"), "kept");
    // Source errors still give a listing, unlike a refused $NAME, which writes nothing.
    EXPECT_TRUE(Exists("prog.lst"));
}

TEST_F(StandaloneBuildTest, UnwritableListingFailsAndRemovesTheOldImage) {
    // The first build has to succeed, or there would be no old image whose removal could be
    // checked.
    ASSERT_TRUE(Build("prog.src", AbsoluteProgram).succeeded);
    ASSERT_TRUE(Exists("prog.bin"));
    fs::remove(folder + "prog.lst");
    // A folder of that name cannot be opened for writing under any user, whereas file permissions
    // would not stop root. The old listing is removed first because create_directory does not
    // replace a file.
    fs::create_directory(folder + "prog.lst"); // a folder where the listing goes
    const StandaloneResult r = Build("prog.src", AbsoluteProgram);
    EXPECT_FALSE(r.succeeded);
    EXPECT_FALSE(r.startTarget);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back(), "!E " + folder + "prog.lst(1) Cannot write listing file");
    EXPECT_FALSE(Exists("prog.bin"));
    // The path is cleared along with the image, so the result does not name a file that is gone.
    EXPECT_TRUE(r.outputPath.empty());
}

} // namespace
} // namespace qor
