#include "asm/AssembleFile.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvRunTotals.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/passes/KyvTrace.h"
#include "common/AsmSourcefile.h"
#include "support/KyvPartsRig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace qor::test {
namespace {

namespace fs = std::filesystem;
using Kind = HeadlessBuildEnvironment::EventKind;

class AssembleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(ScratchFolder()).parent_path();
        fs::create_directories(root / "out");
        env.outputFolder = (root / "out").string() + "/";
        env.projectFolder = root.string() + "/";
    }

    AssembleRequest Request(const std::string& source, bool compilerOutput, bool checkOnly,
                            const std::vector<std::string>* lines) const {
        AssembleRequest request;
        request.sourcePath = source;
        request.sourceLines = lines;
        request.compilerOutput = compilerOutput;
        request.checkOnly = checkOnly;
        request.settings = settings;
        return request;
    }
    AssembleOutcome Run(const std::string& source, bool compilerOutput = false, bool checkOnly = false,
                        const std::vector<std::string>* lines = nullptr) {
        return AssembleFile(env, directory, cache, Request(source, compilerOutput, checkOnly, lines), log, failed);
    }
    // The request assembled on a source held whole (no loader: nothing used up), its parts kept
    // for the test to read.
    std::unique_ptr<KyvPartsRig> AssembleHeld(const AssembleRequest& request) {
        auto assembler = std::make_unique<KyvPartsRig>(env, directory, cache, request);
        AsmSourcefile held;
        EXPECT_TRUE(LoadAssemblySource(request, held));
        directory.Clear();
        assembler->Build(held);
        return assembler;
    }

    fs::path root;
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    AssembleSettings settings;
    DiagnosticLines log;
    bool failed = false;
};

TEST_F(AssembleFileTest, TwoCommentLinesGiveAListingOfCommentsAndAnEmptyObject) {
    const std::string source = std::string(QOR_FIXTURES_DIR) + "/two_comments.asm";
    const AssembleOutcome outcome = Run(source);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(log.Empty());
    EXPECT_EQ(outcome.totalsLine, "0 error(s) 0 warning(s)");
    // The listing is named after the output path without its extension.
    EXPECT_EQ(outcome.listingPath, env.outputFolder + "two_comments.lis");
    EXPECT_EQ(outcome.objectPath, env.outputFolder + "two_comments.o");
    // The comments are listed; the END line the build appends is not.
    EXPECT_EQ(ReadFileBytes(outcome.listingPath),
              "Kyv\r\n\t\t; Two comment lines and nothing else.\r\n"
              "\t\t; The build appends the END line.\r\n!0 error(s) 0 warning(s)\r\n");
    EXPECT_TRUE(fs::exists(outcome.objectPath));

    const auto statuses = env.EventsOf(Kind::Status);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses.front().text, "Building Kyv program...");
    EXPECT_EQ(statuses.back().text, "Ready");
    EXPECT_EQ(env.EventsOf(Kind::BeginProgress).at(0).value, 6);
    EXPECT_EQ(env.EventsOf(Kind::SetProgress).back().value, 0);
    EXPECT_EQ(directory.Generation(), 1u);
}

TEST_F(AssembleFileTest, UnreadableSourceFailsWithItsMessage) {
    const std::string source = (root / "missing.s").string();
    Run(source);
    EXPECT_TRUE(failed);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log[0], "!E " + source + "(1) Cannot open assembly source file");
    const auto messages = env.EventsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Cannot open assembly source file");
    EXPECT_TRUE(env.EventsOf(Kind::Status).empty());
}

TEST_F(AssembleFileTest, CompilerOutputAfterAFailedCompileDoesNothing) {
    failed = true;
    const std::vector<std::string> lines = {"; c"};
    const AssembleOutcome outcome = Run((root / "c.s").string(), true, false, &lines);
    EXPECT_FALSE(outcome.sourceRead);
    EXPECT_TRUE(env.events.empty());
    EXPECT_FALSE(fs::exists(root / "out" / "c.lis"));
}

// Each error of compiler output reaches the build log once, named by the listing line that
// shows it.
TEST_F(AssembleFileTest, CompilerOutputListsEachErrorOnceAtItsListingLine) {
    const std::vector<std::string> lines = {"; c", "\tLI\tR1,1", "\tLI\tR9,1", "\tLI\tR2,2", "\tBOGUS"};
    const AssembleOutcome outcome = Run((root / "c.s").string(), true, false, &lines);
    ASSERT_EQ(outcome.errors, 2);
    const std::string listingName = env.outputFolder + "c.lis";
    std::vector<std::string> listing;
    {
        std::ifstream in(outcome.listingPath, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            listing.push_back(line);
    }
    ASSERT_EQ(log.Count(), 3u);
    EXPECT_EQ(log[0], "!E " + listingName + "(1) Assembly errors");
    for (size_t i = 1; i < log.Count(); ++i) {
        const std::string prefix = "!E " + listingName + "(";
        ASSERT_TRUE(log[i].starts_with(prefix)) << log[i];
        const size_t number = std::stoul(std::string(log[i].substr(prefix.size())));
        ASSERT_GE(number, 1u);
        ASSERT_LE(number, listing.size());
        const std::string message(log[i].substr(log[i].find("): ") + 3));
        EXPECT_NE(listing[number - 1].find("; ERROR: " + message), std::string::npos)
            << log[i] << " / " << listing[number - 1];
    }
}

// A source's warnings reach the log, each once and in order; the totals line does not.
TEST_F(AssembleFileTest, WarningsReachTheLogWithoutTheTotals) {
    const std::vector<std::string> lines = {"\tORG\t0x10", "\tDW\t1", "\tORG\t0x10", "\tDW\t2", "\tDW\t3"};
    const std::string source = (root / "w.asm").string();
    const AssembleOutcome outcome = Run(source, false, false, &lines);
    EXPECT_FALSE(failed);
    EXPECT_EQ(outcome.totalsLine, "0 error(s) 2 warning(s)");
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log[0], "!W2 " + source + "(3): Risk of data overlap");
    EXPECT_EQ(log[1], "!W1 " + source + "(4): Data overlap");
}

// The one set-up every driver takes its assembler from.
TEST_F(AssembleFileTest, SetUpFollowsTheKindOfSource) {
    struct Case {
        const char* define;
        bool compilerOutput;
        int32_t policy;
    };
    const Case cases[] = {
        {"_QORLAN_BUILD_C_DISABLE_RCALL_", true, 1},    {"_QORLAN_BUILD_C_DISABLE_RCALL_=2", true, 2},
        {"_QORLAN_BUILD_C_DISABLE_RCALL_=x", true, 0},  {"OTHER=2", true, 0},
        {"_QORLAN_BUILD_C_DISABLE_RCALL_=2", false, 0},
    };
    for (const Case& c : cases) {
        AssembleRequest request;
        request.sourcePath = "/src/dir/c.s";
        request.compilerOutput = c.compilerOutput;
        request.settings.warningLevel = 2;
        request.settings.buildDefines = {c.define};
        KyvPartsRig assembler(env, directory, cache, request);
        const Asm16Options& options = assembler.Parts().data.options;
        EXPECT_EQ(options.cCallPolicy, c.policy) << c.define;
        EXPECT_EQ(options.sourceFolder, "/src/dir/");
        EXPECT_EQ(options.sourceFileName, "c.s");
        EXPECT_EQ(options.compilerOutput, c.compilerOutput);
        EXPECT_EQ(options.jumpFix, c.compilerOutput ? 1 : 0);
        EXPECT_EQ(options.warningLevel, c.compilerOutput ? 0 : 2);
        EXPECT_EQ(options.buildDefines.size(), c.compilerOutput ? 0u : 1u);
    }
}

TEST_F(AssembleFileTest, GivenLinesAndCheckOnlyLeaveNoObject) {
    std::ofstream(root / "out" / "m.o") << "stale";
    const std::vector<std::string> lines = {"; m"};
    const AssembleOutcome outcome = Run((root / "m.s").string(), false, true, &lines);
    EXPECT_TRUE(outcome.sourceRead);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(outcome.objectPath.empty());
    EXPECT_FALSE(fs::exists(root / "out" / "m.o"));
    EXPECT_TRUE(fs::exists(root / "out" / "m.lis"));
    EXPECT_EQ(directory.Generation(), 2u); // emptied before and, for a check, after
}

// The listing goes out in chunks: lines that fill several chunks, and a line longer than a chunk,
// come out whole and in order.
TEST_F(AssembleFileTest, AListingLargerThanAChunkIsWrittenWhole) {
    std::vector<std::string> lines;
    for (int i = 0; i < 40000; ++i)
        lines.push_back("; comment " + std::to_string(i));
    lines.insert(lines.begin() + 20000, "; " + std::string(300000, 'x'));
    const AssembleOutcome outcome = Run((root / "big.s").string(), false, false, &lines);
    EXPECT_FALSE(failed);
    std::string listed = "Kyv\r\n";
    for (const std::string& line : lines)
        listed += "\t\t" + line + "\r\n";
    const std::string listing = ReadFileBytes(outcome.listingPath);
    EXPECT_TRUE(listing.starts_with(listed)); // not EXPECT_EQ: a megabyte in a failure message
    EXPECT_TRUE(listing.ends_with("\r\n!0 error(s) 0 warning(s)\r\n"));
    EXPECT_LT(listing.size() - listed.size(), 64u); // the END line and the totals
}

// The listing goes into its file while the assembly runs. What it writes is the listing that
// the same assembly holds without a file: also for compiler output whose jump fixing assembles
// again after lines of the first run went out, and for compact expansions whose first code line
// joins an invocation line at the end of a batch.
TEST_F(AssembleFileTest, TheWrittenListingIsTheListingTheAssemblyHolds) {
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        bool compilerOutput;
        int32_t runs;
    };
    std::vector<Case> cases;
    std::vector<std::string> jump{"\tORG\t0x10", "\tJZ\tL"};
    for (int i = 0; i < 5000; ++i)
        jump.push_back("\tLI\tR1," + std::to_string(i % 100));
    jump.push_back("L\tRET");
    cases.push_back({"jump fixed", jump, true, 2});
    for (int pad = 0; pad < 2; ++pad) {
        std::vector<std::string> macro{"\tORG\t0x100", "$MACRO TWO", "\tLI\tR1,1",
                                       "\tRET",        "$ENDMACRO",  "$NOLIST MACRO"};
        macro.insert(macro.end(), pad, "; pad");
        macro.insert(macro.end(), 3000, "\tTWO");
        cases.push_back({"compact expansions after " + std::to_string(pad), macro, false, 1});
    }
    settings.target.cpu = FindChipClass("QORC210");
    bool joinedAtBatchEnd = false;
    for (const Case& c : cases) {
        const std::string source = (root / "s.asm").string();
        const AssembleOutcome outcome = Run(source, c.compilerOutput, false, &c.lines);
        EXPECT_EQ(outcome.errors, 0) << c.name;

        const std::unique_ptr<KyvPartsRig> assembler = AssembleHeld(Request(source, c.compilerOutput, false, &c.lines));
        EXPECT_EQ(assembler->Parts().data.totals.runCount, c.runs) << c.name;
        const PackedLines& lines = assembler->Parts().listing->Lines();
        ASSERT_GT(lines.Count(), ListingWriter::SinkBatchLines) << c.name;
        const std::string_view batchEnd = lines[ListingWriter::SinkBatchLines - 1];
        joinedAtBatchEnd = joinedAtBatchEnd || (batchEnd.starts_with("M") && batchEnd.ends_with("\tTWO"));
        std::string joined;
        for (std::string_view line : lines)
            joined.append(line).append("\r\n");
        EXPECT_TRUE(ReadFileBytes(outcome.listingPath) == joined) << c.name; // not EXPECT_EQ: 100 KB each
    }
    EXPECT_TRUE(joinedAtBatchEnd);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 2); // s.lis, s.o
}

// A source long enough that blocks of its lines are freed while it is read, with what reads it
// beyond the line at hand: a macro definition, conditional blocks, includes, $DO loops; with
// errors at lines long used up; with a jump over all of it that jump fixing cures, and with a
// jump at the end that only a $JUMPFIX there has fixed. The included file goes into the folder.
std::vector<std::string> SourceToUseUp(const fs::path& folder, bool errors, bool jump, bool lateJumpFix) {
    std::ofstream(folder / "part.inc", std::ios::binary) << "; a part included again and again\n\tLI\tR2,2\n";
    std::vector<std::string> lines{"\tORG\t0x10"};
    if (jump)
        lines.push_back("\tJZ\tFAR");
    for (const char* line : {"$MACRO TWO", "\tLI\tR1,1", "\tRET", "$ENDMACRO"})
        lines.push_back(line);
    for (int i = 0; i < 6000; ++i) {
        lines.push_back("; a comment too long to lie in its line, line " + std::to_string(i));
        lines.push_back("\tLI\tR1," + std::to_string(i % 100));
        if (i % 40 == 0)
            for (const std::string& line :
                 {"$IF " + std::to_string(i % 80) + "==0", std::string("\tLI\tR3,1 ; taken"), std::string("$ELSE"),
                  std::string("\tLI\tR3,2 ; the other branch"), std::string("$ENDIF")})
                lines.push_back(line);
        if (i % 70 == 0)
            lines.push_back("$INCLUDE part.inc");
        if (i % 90 == 0)
            lines.push_back("\tTWO");
        if (i % 500 == 0)
            for (const char* line :
                 {"CNT\tSET\t0", "$DO", "CNT\tSET\tCNT+1", "\tADI\tR1,CNT ; each time round", "$LOOP CNT<3"})
                lines.push_back(line);
        if (errors && i % 1000 == 999)
            lines.push_back("\tLI\tR9,1");
        if (errors && i % 1000 == 500)
            lines.push_back("$ENDIF");
    }
    if (jump)
        lines.push_back("FAR\tRET");
    if (lateJumpFix)
        for (const char* line : {"$JUMPFIX 1", "\tJZ\tLAST", "\tDS\t200", "LAST\tRET"})
            lines.push_back(line);
    return lines;
}

// The assemble step uses the source up as it reads it and loads it anew for each run that jump
// fixing repeats. Its listing, object and log are those of the same assembly of a source it
// copies: with jump fixing from the build or from a $JUMPFIX after the lines used up, and with
// errors reported at used-up lines.
TEST_F(AssembleFileTest, ASourceUsedUpGivesTheOutputsOfACopiedOne) {
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        bool compilerOutput;
        int32_t runs;
        bool errors;
    };
    const Case cases[] = {
        {"no jump fixing", SourceToUseUp(root, false, false, false), false, 1, false},
        {"a late $JUMPFIX", SourceToUseUp(root, false, false, true), false, 2, false},
        {"jump fixing of the build", SourceToUseUp(root, false, true, false), true, 2, false},
        {"errors", SourceToUseUp(root, true, false, false), false, 1, true},
        {"errors and a late $JUMPFIX", SourceToUseUp(root, true, false, true), false, 2, true},
    };
    settings.target.cpu = FindChipClass("QORC210");
    for (const Case& c : cases) {
        log = DiagnosticLines{};
        failed = false;
        const std::string source = (root / "s.asm").string();
        const AssembleOutcome outcome = Run(source, c.compilerOutput, false, &c.lines);
        EXPECT_EQ(outcome.errors != 0, c.errors) << c.name;

        const std::unique_ptr<KyvPartsRig> assembler = AssembleHeld(Request(source, c.compilerOutput, false, &c.lines));
        KyvAssemblerParts& parts = assembler->Parts();
        EXPECT_EQ(parts.data.totals.runCount, c.runs) << c.name;

        std::string listing;
        for (std::string_view line : parts.listing->Lines())
            listing.append(line).append("\r\n");
        EXPECT_TRUE(ReadFileBytes(outcome.listingPath) == listing) << c.name; // not EXPECT_EQ: 500 KB each

        DiagnosticLines diagnostics = parts.reporter->TakeLines();
        ASSERT_FALSE(diagnostics.Empty()) << c.name;
        EXPECT_EQ(outcome.totalsLine, diagnostics.Last()) << c.name;
        diagnostics.DropLast();
        ASSERT_EQ(log.Count(), diagnostics.Count()) << c.name;
        for (size_t i = 0; i < log.Count(); ++i)
            EXPECT_EQ(log[i], diagnostics[i]) << c.name;

        if (!c.errors) {
            const fs::path copied = root / "copied.o";
            ASSERT_TRUE(parts.objectWriter->WriteFile(copied.string())) << c.name;
            EXPECT_EQ(ReadFileBytes(outcome.objectPath), ReadFileBytes(copied)) << c.name;
        }
    }
}

// A run that jump fixing repeats loads the used-up source anew, once per run repeated; a source
// that cannot be loaded again ends the repetition with the step's own message.
TEST_F(AssembleFileTest, ARepeatedRunLoadsTheUsedUpSourceAnew) {
    const std::vector<std::string> lines = SourceToUseUp(root, false, false, true);
    settings.target.cpu = FindChipClass("QORC210");
    const AssembleRequest request = Request((root / "s.asm").string(), false, false, &lines);
    for (const bool readable : {true, false}) {
        KyvPartsRig assembler(env, directory, cache, request);
        AsmSourcefile source;
        ASSERT_TRUE(LoadAssemblySource(request, source));
        int loads = 0;
        assembler.Build(source, [&](AsmSourcefile& again) {
            ++loads;
            EXPECT_EQ(again.Count(), 0u);
            return readable && LoadAssemblySource(request, again);
        });
        EXPECT_EQ(source.Count(), 0u) << readable;
        EXPECT_EQ(loads, 1) << readable;
        const KyvAssembly results = assembler.Results();
        EXPECT_EQ(results.runCount, readable ? 2 : 1);
        // Unreadable: the first run's jump out of range stands, with the message.
        EXPECT_EQ(results.errors, readable ? 0 : 2);
        EXPECT_EQ(results.Count("Assembly source changed or unreadable: jump fixing cannot read it again"),
                  readable ? 0 : 1);
    }
}

// The loader of a repeated run reads the file the first run read, and nothing else: a file
// changed or gone since refuses.
TEST_F(AssembleFileTest, ARepeatedRunReadsTheSameFileOrNone) {
    const fs::path path = root / "again.asm";
    enum class Change { None, Text, Gone };
    for (const Change change : {Change::None, Change::Text, Change::Gone}) {
        SCOPED_TRACE(static_cast<int>(change));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "\tNOP\n";
        const AssembleRequest request = Request(path.string(), false, false, nullptr);
        const auto reload = SameSourceLoader(request);
        if (change == Change::Text)
            std::ofstream(path, std::ios::binary | std::ios::app) << "\tCLC\n";
        if (change == Change::Gone)
            fs::remove(path);
        AsmSourcefile again;
        EXPECT_EQ(reload(again), change == Change::None);
        if (change == Change::None) {
            ASSERT_EQ(again.Count(), 2u);
            EXPECT_EQ(again[0].text, "\tNOP");
        }
    }
}

// A listing that cannot be written fails the step as it always did: its message in the log, the
// old listing kept and no temporary left; the object is still written.
TEST_F(AssembleFileTest, AListingThatCannotBeWrittenLeavesTheOldOne) {
    struct Case {
        const char* name;
        bool readOnly;
        size_t sizeLimit; // a disk that fills part way through the listing; 0 for none
    };
    const Case cases[] = {{"read-only listing", true, 0}, {"disk full part way", false, 64 * 1024}};
    std::vector<std::string> lines;
    for (int i = 0; i < 40000; ++i)
        lines.push_back("; comment " + std::to_string(i));
    for (const Case& c : cases) {
        log = DiagnosticLines{};
        failed = false;
        const fs::path listing = root / "out" / "big.lis";
        fs::remove(listing);
        std::ofstream(listing, std::ios::binary) << "old\r\n";
        if (c.readOnly)
            fs::permissions(listing, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        AssembleOutcome outcome;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            outcome = Run((root / "big.asm").string(), false, false, &lines);
        }
        EXPECT_TRUE(failed) << c.name;
        ASSERT_FALSE(log.Empty()) << c.name;
        EXPECT_EQ(log.Last(), "!E " + listing.string() + "(1) Cannot write listing file") << c.name;
        EXPECT_EQ(ReadFileBytes(listing), "old\r\n") << c.name;
        EXPECT_EQ(outcome.objectPath, (root / "out" / "big.o").string()) << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 2) << c.name;
    }
}

TEST_F(AssembleFileTest, NeverWritesOverTheSource) {
    // A source in the output folder whose name gives the object's name.
    const fs::path source = root / "out" / "prog.o";
    std::ofstream(source, std::ios::binary) << "; keep me\n";
    Run(source.string());
    EXPECT_TRUE(failed);
    ASSERT_FALSE(log.Empty());
    EXPECT_EQ(log.Last(), "!E " + source.string() + "(1) Output file would replace the source file");
    EXPECT_EQ(ReadFileBytes(source), "; keep me\n");
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(HeadlessBuildEnvironment, TraceFifoFromOptions) {
    HeadlessBuildEnvironment env;
    int driver = -1, fifo = -1;
    EXPECT_FALSE(env.GetTraceFifo(driver, fifo));
    env.hasTraceDriver = true;
    env.traceDriverSize = 12;
    env.traceFifoSize = 500;
    ASSERT_TRUE(env.GetTraceFifo(driver, fifo));
    EXPECT_EQ(driver, 12);
    EXPECT_EQ(fifo, 500);
    env.traceFifoSize = 501;
    EXPECT_FALSE(env.GetTraceFifo(driver, fifo));
    const auto messages = env.EventsOf(HeadlessBuildEnvironment::EventKind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "TRACE: Invalid fifo size, internal Qorlan error!!!");
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(Asm16SourceLineText, ReadsLinesOfTheCurrentCFile) {
    const fs::path dir = ScratchFolder();
    const fs::path cFile = dir / "main.c";
    std::ofstream(cFile, std::ios::binary) << "int a;\r\nTRACE(a);\r\nlast";

    KyvPartsRig rig("");
    KyvTrace& a = *rig.Parts().trace;
    a.Fifo().currentCFile = cFile.string();
    EXPECT_EQ(a.SourceLineText("2"), "TRACE(a);");
    EXPECT_EQ(a.SourceLineText(" 3"), "last");
    EXPECT_EQ(a.SourceLineText("0"), "");
    EXPECT_EQ(a.SourceLineText("-1"), "");
    EXPECT_EQ(a.SourceLineText("4"), "");
    EXPECT_EQ(a.SourceLineText("99999999999999999999"), "");
    EXPECT_EQ(rig.cache.Count(), 1u); // read once
    a.Fifo().currentCFile = (dir / "missing.c").string();
    EXPECT_EQ(a.SourceLineText("1"), "");
    a.Fifo().currentCFile.clear();
    EXPECT_EQ(a.SourceLineText("1"), "");
}

} // namespace
} // namespace qor::test
