// Library builds on the lib-variants fixture: one module per variant in source order, the
// ".version" line and the Cxxx variants by library mode, "$NOLIB" sources left out, a failed
// source leaving no library, and the written library linked by our Kyvbind.
#include "buildsys/CVariant.h"
#include "tests/buildsys/support/VariantBuildRig.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tools/docs/CommentDocIf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::VariantBuildRig;

// Ends in a slash because the file names are appended directly.
const std::string LibVariantFixtures = std::string(QOR_FIXTURES_DIR) + "/lib-variants/";

// A library project "libx" over copies of the fixture's sources.
struct LibraryRig : VariantBuildRig {
    // The order of the sources is the order in which they enter the project, and the tests expect
    // the modules of the library in that order. The folder must end in a slash, since names are
    // appended to it directly. copy_file throws if the fixture is missing or the target already
    // exists, which fails the test at once.
    explicit LibraryRig(const std::string& folder, int32_t mode, const std::vector<std::string>& sources)
        : VariantBuildRig(folder, "libx") {
        for (const std::string& source : sources) {
            fs::copy_file(LibVariantFixtures + source, folder + source);
            project.File(folder + source);
        }
        project.Settings([&](ProjectConfiguration& c) {
            c.LibraryMode = mode;
            // The version line shows this number in hexadecimal, so 0x1203 appears as ".version
            // 1203".
            c.LibraryVersion = 0x1203;
            c.LibraryFile = folder + "build/libx.a";
        });
    }
    std::string LibraryPath() { return project.Model().State().ProjectDir + "build/libx.a"; }
};

// getline cuts at the line feed and leaves the carriage return, which is removed here; one line
// without it is enough to clear allCrLf. Empty text gives no lines and leaves allCrLf true, so
// callers also have to check that there are lines at all.
std::vector<std::string> SplitCrLf(const std::string& text, bool& allCrLf) {
    std::vector<std::string> lines;
    allCrLf = true;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        else
            allCrLf = false;
        lines.push_back(line);
    }
    return lines;
}

// The module lines of a library, and whether every ".start" has its ".end" around one M line.
std::vector<std::string> ModuleLines(const std::vector<std::string>& lines) {
    // Breaks of the structure are reported with EXPECT, so the scan goes on and the caller still
    // gets all M lines to compare. For ".start", "M plain.s", ".end" the result is the single line
    // "M plain.s".
    std::vector<std::string> modules;
    bool inModule = false;
    for (const std::string& line : lines) {
        if (line == ".start") {
            EXPECT_FALSE(inModule);
            inModule = true;
        } else if (line == ".end") {
            EXPECT_TRUE(inModule);
            inModule = false;
        } else if (line.starts_with("M ")) {
            EXPECT_TRUE(inModule);
            modules.push_back(line);
        } else {
            // Inside a module any other line is accepted as its content. Outside one, only a
            // version line may stand.
            EXPECT_TRUE(inModule || line.starts_with(".version")) << line;
        }
    }
    // Catches a library whose last module was never closed.
    EXPECT_FALSE(inModule);
    return modules;
}

// The empty path asks for the whole library and not for one source. vsel.s gives three modules,
// with the default one behind its two conditional variants, and plain.s gives one without a
// condition. nolib.s must be absent from the log as well as from the library, so it is not even
// announced as compiled.
TEST(LibraryBuild, ModeTwoWritesEveryVariantInOrderBehindTheVersionLine) {
    LibraryRig rig(test::ScratchFolder(), 2, {"vsel.s", "plain.s", "nolib.s"});
    CVariant variant(rig.Host(), &rig.Host().Log(), {});
    ASSERT_TRUE(variant.BuildLibrary(&rig.Host().Log(), ""));

    bool allCrLf = false;
    const std::vector<std::string> lines = SplitCrLf(VariantBuildRig::ReadText(rig.LibraryPath()), allCrLf);
    EXPECT_TRUE(allCrLf);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], ".version 1203");
    EXPECT_EQ(ModuleLines(lines), (std::vector<std::string>{"M vsel.s _TARGET_IC==C2??", "M vsel.s _TARGET_IC==B7??",
                                                            "M vsel.s <default>", "M plain.s"}));
    EXPECT_EQ(rig.LogLines(),
              (std::vector<std::string>{"Compiling vsel.s", "Variant: _TARGET_IC==C2??", "Variant: _TARGET_IC==B7??",
                                        "Variant: <default>", "Compiling plain.s"}));
    EXPECT_EQ(rig.Host().Log().ErrorCount(), 0u);
}

TEST(LibraryBuild, ModeOneSkipsCxxxVariantsAndHasNoVersionLine) {
    LibraryRig rig(test::ScratchFolder(), 1, {"vsel.s", "plain.s"});
    CVariant variant(rig.Host(), &rig.Host().Log(), {});
    ASSERT_TRUE(variant.BuildLibrary(&rig.Host().Log(), ""));
    bool allCrLf = false;
    const std::vector<std::string> lines = SplitCrLf(VariantBuildRig::ReadText(rig.LibraryPath()), allCrLf);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], ".start");
    EXPECT_EQ(ModuleLines(lines),
              (std::vector<std::string>{"M vsel.s _TARGET_IC==B7??", "M vsel.s <default>", "M plain.s"}));
}

// Compile Current File of a library source: that source is assembled for its variants and its
// messages shown, and the library of the last build keeps every module.
TEST(LibraryBuild, OneSourceIsAssembledAndTheLibraryKeptWhole) {
    // The first build provides the complete library; its CVariant ends with the block, so the
    // second build starts with a new object. Comparing the file's bytes before and after shows
    // that building one source neither shortens nor rewrites the content.
    LibraryRig rig(test::ScratchFolder(), 2, {"vsel.s", "plain.s"});
    const std::string folder = rig.project.Model().State().ProjectDir;
    {
        CVariant variant(rig.Host(), &rig.Host().Log(), {});
        ASSERT_TRUE(variant.BuildLibrary(&rig.Host().Log(), ""));
    }
    const std::string whole = VariantBuildRig::ReadText(rig.LibraryPath());
    bool allCrLf = false;
    ASSERT_EQ(ModuleLines(SplitCrLf(whole, allCrLf)).size(), 4u); // vsel.s in three variants, plain.s
    // Without this the "Compiling plain.s" line of the full build would satisfy the search below.
    rig.Host().Log().Clear();
    CVariant variant(rig.Host(), &rig.Host().Log(), {});
    ASSERT_TRUE(variant.BuildLibrary(&rig.Host().Log(), folder + "plain.s"));
    EXPECT_NE(std::find(rig.LogLines().begin(), rig.LogLines().end(), "Compiling plain.s"), rig.LogLines().end());
    EXPECT_EQ(VariantBuildRig::ReadText(rig.LibraryPath()), whole);

    // Only a source named *.s is assembled.
    fs::copy_file(folder + "plain.s", folder + "PLAIN.S");
    rig.Host().Log().Clear();
    CVariant upper(rig.Host(), &rig.Host().Log(), {});
    ASSERT_TRUE(upper.BuildLibrary(&rig.Host().Log(), folder + "PLAIN.S"));
    // The upper-case extension is no error: the call succeeds, logs nothing and leaves the library
    // as it was.
    EXPECT_TRUE(rig.LogLines().empty());
    EXPECT_EQ(VariantBuildRig::ReadText(rig.LibraryPath()), whole);
}

// broken.s stands between two good sources, so the test can tell a build that stops at the first
// failure from one that goes on to plain.s.
TEST(LibraryBuild, AFailedSourceLeavesNoLibrary) {
    LibraryRig rig(test::ScratchFolder(), 2, {"vsel.s", "broken.s", "plain.s"});
    // A library of an earlier build must not survive sources that no longer assemble.
    { std::ofstream(rig.LibraryPath()) << ".start\r\n.end\r\n"; }
    CVariant variant(rig.Host(), &rig.Host().Log(), {});
    EXPECT_FALSE(variant.BuildLibrary(&rig.Host().Log(), ""));
    EXPECT_FALSE(fs::exists(rig.LibraryPath()));
    const std::vector<std::string> log = rig.LogLines();
    ASSERT_FALSE(log.empty());
    // The summary has to be the last line, behind the messages of all sources, and names the
    // library without its folder.
    EXPECT_EQ(log.back(), "!E VARIANT: libx.a: Errors found, library file not created");
    // The assembler's own message is in the log, and the sources behind the failed one were
    // still built, so that one build shows every fault.
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) {
                               return line.starts_with("!E ") && line.find("broken.s(3)") != std::string::npos;
                           }),
              log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Compiling plain.s"), log.end());
}

// The rig has no sources of its own. Each case is written into the project folder and built alone
// through its path, so its messages cannot mix with those of another source.
TEST(LibraryBuild, VariantFaultsFailTheSourceOnTheirLines) {
    const std::string folder = test::ScratchFolder();
    LibraryRig rig(folder, 2, {});
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"unknown.s",
         "$VARIANT QORX999, 1\n$ENDVARIANT\n",
         {"!E unknown.s(1) VARIANT: QORX999: Cannot find target profile"}},
        {"open.s", "$VARIANT QORC220, _TARGET_IC==C2??\n", {"!E open.s(1) VARIANT: Missing $ENDVARIANT"}},
        {"false.s",
         "#VARIANT QORB710, _TARGET_IC==C2??\n#ENDVARIANT\n",
         {"!E false.s(1) VARIANT: Expression is always FALSE with target= 'QORB710', expr= '_TARGET_IC==C2?\?'"}},
        {"second.s",
         "$VARIANT QOR_GENERIC\n$ENDVARIANT\n$VARIANT QORC220, 1\n$ENDVARIANT\n",
         {"!E second.s(3) VARIANT: $VARIANT after $ENDVARIANT"}},
        {"endonly.s",
         "\tSEGMENT\tCODE\n$ENDVARIANT\n",
         {"!W endonly.s(2) VARIANT: $ENDVARIANT without matching $VARIANT"}},
    };
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of the statement, so the source is complete on
        // disk before it is built.
        std::ofstream(folder + c.name) << c.text;
        rig.Host().Log().Clear();
        CVariant variant(rig.Host(), &rig.Host().Log(), {});
        const bool built = variant.BuildLibrary(&rig.Host().Log(), folder + c.name);
        std::vector<std::string> diagnostics;
        // Progress lines such as "Compiling" are left out, so only errors and warnings are
        // compared, in their order.
        for (const std::string& line : rig.LogLines())
            if (line.starts_with("!E") || line.starts_with("!W"))
                diagnostics.push_back(line);
        // A warning alone does not fail the source. Each case has a single message, so the first
        // one decides which result is expected.
        const bool onlyWarnings = c.messages.front().starts_with("!W");
        EXPECT_EQ(built, onlyWarnings) << c.name;
        EXPECT_EQ(diagnostics, c.messages) << c.name;
    }
}

TEST(LibraryBuild, UnreadableSourceAndUnwritableLibraryAreReported) {
    const std::string folder = test::ScratchFolder();
    {
        LibraryRig rig(folder + "a/", 2, {"plain.s"});
        // Entered in the project but never written to disk. plain.s is still compiled before it,
        // and the failure is reported with the full path of the source.
        rig.project.File(folder + "a/gone.s");
        CVariant variant(rig.Host(), &rig.Host().Log(), {});
        EXPECT_FALSE(variant.BuildLibrary(&rig.Host().Log(), ""));
        EXPECT_EQ(rig.LogLines(), (std::vector<std::string>{
                                      "Compiling plain.s", "!E VARIANT: " + folder + "a/gone.s: Could not read file",
                                      "!E VARIANT: libx.a: Errors found, library file not created"}));
    }
    LibraryRig rig(folder + "b/", 2, {"plain.s"});
    // The parent folder does not exist and the build is expected not to create it. The source
    // itself assembles, so the failure comes only from opening the library file, and the message
    // repeats the path as it was configured.
    const std::string unwritable = folder + "b/missing-folder/libx.a";
    rig.project.Settings([&](ProjectConfiguration& c) { c.LibraryFile = unwritable; });
    CVariant variant(rig.Host(), &rig.Host().Log(), {});
    EXPECT_FALSE(variant.BuildLibrary(&rig.Host().Log(), ""));
    EXPECT_EQ(rig.LogLines().back(), "!E VARIANT: " + unwritable + ": Could not create library file");
    EXPECT_FALSE(fs::exists(unwritable));
}

// A documentation collector that records what the build asks of it.
struct RecordingCommentDoc : CommentDocIf {
    // A reference to the test's own list, because the collector is handed over to the build as a
    // unique_ptr and the test reads the record afterwards. The list must outlive the collector.
    std::vector<std::string>& calls;
    explicit RecordingCommentDoc(std::vector<std::string>& record) : calls(record) {}
    // Not recorded, and neither is AddHeaderFile, so the expected list of calls says nothing about
    // these two.
    void ParseLibrarySource(std::vector<std::string>&, const std::string&, const std::vector<std::string>&, int,
                            bool) override {}
    bool ParseSourceFile(std::vector<std::string>& messages, const std::string& path,
                         const std::vector<std::string>&) override {
        calls.push_back("parse " + fs::path(path).filename().string());
        messages.push_back("!W doc message");
        // The false result must not fail the build, which the test below requires to succeed. The
        // message added above has to reach the build log all the same.
        return false;
    }
    void AddHeaderFile(const std::string&) override {}
    // Answered without regard to what was parsed, so the test does not depend on vsel.s containing
    // documentation.
    bool HasDocumentation() const override { return true; }
    bool WriteLibraryIndex(const std::string& path) override { return Write("index", path); }
    bool WriteDoxygenMainPage(const std::string& path) override { return Write("main", path); }
    bool WriteHeaderComment(const std::string& path) override { return Write("header", path); }
    // Notes the kind of file and its path but creates nothing on disk.
    bool Write(const std::string& what, const std::string& path) {
        calls.push_back(what + " " + path);
        return true;
    }
};

TEST(LibraryBuild, DocumentationOfGenericAndCxxxModulesIsWrittenBesideTheLibrary) {
    LibraryRig rig(test::ScratchFolder(), 2, {"vsel.s"});
    std::vector<std::string> calls;
    LibraryBuildHooks hooks;
    hooks.makeCommentDoc = [&calls] { return std::make_unique<RecordingCommentDoc>(calls); };
    hooks.documentationWritten = [&calls] { calls.push_back("written"); };
    CVariant variant(rig.Host(), &rig.Host().Log(), {});
    ASSERT_TRUE(variant.BuildLibrary(&rig.Host().Log(), "", hooks));
    const std::string out = rig.project.Model().State().ProjectDir + "build/";
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "parse vsel.s", "parse vsel.s", "main " + out + "CommentDoc/libx.doxygen.h",
                         "header " + out + "CommentDoc/libx.h", "index " + out + "libx.lix", "written"}));
    // The collector used here writes no files, so the folder cannot come from it.
    EXPECT_TRUE(fs::is_directory(out + "CommentDoc"));
    const std::vector<std::string> log = rig.LogLines();
    // One message for each of the two parse calls.
    EXPECT_EQ(std::count(log.begin(), log.end(), "!W doc message"), 2);
}

// No hooks are passed, so the build uses its default collector and real files are written. Only
// characteristic pieces of the header and the index are searched for, which leaves their layout
// free to change; the carriage returns in the searched text do fix the line ends of the header.
TEST(LibraryBuild, DocumentedSourceGetsHeadersAndIndexFromTheDocumentationTools) {
    LibraryRig rig(test::ScratchFolder(), 2, {"documented.s", "plain.s"});
    CVariant variant(rig.Host(), &rig.Host().Log(), {});
    ASSERT_TRUE(variant.BuildLibrary(&rig.Host().Log(), ""));
    const std::string out = rig.project.Model().State().ProjectDir + "build/";
    const std::string header = VariantBuildRig::ReadText(out + "CommentDoc/libx.h");
    EXPECT_NE(header.find(" * Plain Library\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find("void plain(void)\r\n"), std::string::npos) << header;
    EXPECT_TRUE(fs::exists(out + "CommentDoc/libx.doxygen.h"));
    EXPECT_NE(VariantBuildRig::ReadText(out + "libx.lix").find("Plain Library"), std::string::npos);
    EXPECT_EQ(rig.Host().Log().WarningCount(), 0u);
}

TEST(LibraryBuild, WrittenLibraryLinksWithKyvbind) {
    LibraryRig rig(test::ScratchFolder(), 2, {"vsel.s", "plain.s"});
    CVariant variant(rig.Host(), &rig.Host().Log(), {});
    ASSERT_TRUE(variant.BuildLibrary(&rig.Host().Log(), ""));
    const struct {
        const char* target;
        const char* used;
    } cases[] = {
        {"C220", "Used Variant libx.a$vsel.s _TARGET_IC==C2??"},
        {"B710", "Used Variant libx.a$vsel.s _TARGET_IC==B7??"},
        {"A420", "Used Variant libx.a$vsel.s <default>"},
    };
    for (const auto& c : cases) {
        test::ProgramRequest request;
        request.argv = {KYVBIND_PROGRAM, "-V", "-r", "-t", c.target, "libx.a"};
        // The linker runs in the library's folder, so the bare name libx.a is enough and appears
        // without a path in the expected output.
        request.workingFolder = rig.project.Model().State().ProjectDir + "build";
        const test::ProgramResult result = test::RunProgram(request);
        EXPECT_EQ(result.exitStatus, 0) << c.target << "\n" << result.output;
        EXPECT_NE(result.output.find(c.used), std::string::npos) << c.target << "\n" << result.output;
    }
}

// Names are compared without regard to case and the first spelling is kept, so libDSP.a is dropped
// after libdsp.a. The system library moves to the front as libsys.a although LIBSYS.A is
// configured second. LIBMATH.A from the file list stays beside libmath.a because its full path
// makes it a different name. main.c is no library, and the file added with true is left out.
TEST(LinkLibraries, SystemLibraryFirstEachNameOnceTraceLast) {
    VariantBuildRig rig("/work/radio/", "radio");
    rig.project
        .Settings([](ProjectConfiguration& c) {
            c.Libraries = {"libdsp.a", "LIBSYS.A", "libDSP.a", "libmath.a"};
        })
        .File("/work/radio/own.a")
        .File("/work/radio/skipped.a", true)
        .File("/work/radio/main.c")
        .File("/work/radio/LIBMATH.A");
    // An entry from an earlier collection, which must be replaced and not extended.
    rig.Host().linkLibraries = {"stale.a"};
    CVariant variant(rig.Host(), nullptr, {});
    EXPECT_TRUE(variant.CollectLinkLibraries());
    EXPECT_EQ(rig.Host().linkLibraries, (std::vector<std::string>{"libsys.a", "libdsp.a", "libmath.a",
                                                                  "/work/radio/own.a", "/work/radio/LIBMATH.A"}));
    // Tracing adds its library behind everything else, including the project's own files; only the
    // last entry is compared here.
    rig.Host().flags.traceActive = true;
    variant.CollectLinkLibraries();
    EXPECT_EQ(rig.Host().linkLibraries.back(), "libtrace.a");
}

} // namespace
} // namespace qor
