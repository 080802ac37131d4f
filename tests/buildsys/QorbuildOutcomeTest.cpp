// qorbuild's answers must be true: a build that failed exits 1 and leaves no output of its link
// behind, a stale or changed input never passes for up to date, a successful build exits 0
// (libraries too), and a project that cannot be loaded says why. Each case edits a copy of a
// build fixture the way a user edits a project by hand.
#include "project/ProjectFileText.h"
#include "tests/buildsys/support/QorbuildRun.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace qor {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class QorbuildOutcome : public test::QorbuildRun {
protected:
    void SetUp() override { CopyFixture("asm-two"); }

    // Replaces the lines of a section of the Debug configuration (or of the project-wide part
    // with an empty name); none takes the section out.
    void SetSection(const char* keyword, std::optional<Lines> lines, const std::string& config = "Debug") {
        ProjectFileText text = ProjectFileText::FromContent(test::ReadFileBytes(folder + "asm-two.dcp"));
        Lines& all = text.Lines();
        const size_t header = text.FindSection(keyword, config);
        ASSERT_NE(header, ProjectFileText::NotFound) << keyword;
        const auto first = all.begin() + static_cast<std::ptrdiff_t>(header);
        all.erase(first + (lines ? 1 : 0), first + 1 + static_cast<std::ptrdiff_t>(text.SectionLines(header).size()));
        if (lines)
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(header) + 1, lines->begin(), lines->end());
        test::WriteFileBytes(folder + "asm-two.dcp", JoinProjectFileLines(all));
    }

    test::ProgramResult Build(std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"asm-two.dcp", "--fixed-clock"});
        return Run(options);
    }

    static bool Has(const test::ProgramResult& result, const std::string& text) {
        return result.output.find(text) != std::string::npos;
    }

    // Every file a link of asm-two may write, made here as if an earlier build had left it.
    Lines LinkOutputs() {
        Lines names;
        for (const char* suffix :
             {".hex", ".mp", ".dbg", ".bin", ".z.bin", ".z.s", "_low.bin", "_high.bin", ".sealed.bin", ".dfu"})
            names.push_back(std::string("build/asm-two") + suffix);
        return names;
    }
    void LeaveLinkOutputs() {
        for (const std::string& name : LinkOutputs())
            if (!Exists(name))
                test::WriteFileBytes(folder + name, "old\n");
    }
    void ExpectNoLinkOutputs() {
        for (const std::string& name : LinkOutputs())
            EXPECT_FALSE(Exists(name)) << name;
    }
};

TEST_F(QorbuildOutcome, AMissingSourceFailsTheBuild) {
    ASSERT_EQ(Build().exitStatus, 0);
    fs::remove(folder + "b.s");
    const test::ProgramResult check = Run({"--check", "asm-two.dcp"});
    EXPECT_EQ(check.exitStatus, 1);
    EXPECT_NE(check.output.find(folder + "b.s: File not found"), std::string::npos) << check.output;
    const test::ProgramResult build = Build();
    EXPECT_EQ(build.exitStatus, 1) << build.output;
    EXPECT_TRUE(Has(build, "b.s")) << build.output;
    EXPECT_FALSE(Has(build, "Linking...")) << build.output;
    ExpectNoLinkOutputs();
}

// A failed build, and a compile of one file, take every output of the link away: a binary of
// the old sources must not be flashed.
TEST_F(QorbuildOutcome, AFailedBuildLeavesNoOutputOfTheLink) {
    ASSERT_EQ(Build().exitStatus, 0);
    EXPECT_TRUE(Exists("build/asm-two.bin"));
    LeaveLinkOutputs();
    test::WriteFileBytes(folder + "b.s", "\tPUBLIC\t_twice\r\n\tSEGMENT\tCODE\r\n_twice\tNOSUCHOP\r\n");
    EXPECT_EQ(Build().exitStatus, 1);
    ExpectNoLinkOutputs();
}

TEST_F(QorbuildOutcome, ACompileOfOneFileLeavesNoOutputOfTheLink) {
    ASSERT_EQ(Build().exitStatus, 0);
    LeaveLinkOutputs();
    const test::ProgramResult compiled = Run({"asm-two.dcp", "--compile", "a.s"});
    EXPECT_EQ(compiled.exitStatus, 0) << compiled.output;
    ExpectNoLinkOutputs();
}

// "libckyv.a" named among the configuration's libraries as well: the library is read once, the
// build succeeds, and the next run finds the image up to date.
TEST_F(QorbuildOutcome, ALibraryNamedTwiceIsReadOnce) {
    // A module in variants, as the library builds write them: read twice, its variant would
    // match twice.
    std::string library = test::ReadFileBytes(folder + "lib/libckyv.a");
    library.replace(library.find("M ckyv.s"), 8, "M ckyv.s _TARGET_IC==B6??");
    test::WriteFileBytes(folder + "lib/libckyv.a", library);
    SetSection("LIBRARIES", Lines{"libckyv.a"});
    const test::ProgramResult build = Build();
    EXPECT_EQ(build.exitStatus, 0) << build.output;
    EXPECT_FALSE(Has(build, "!E")) << build.output;
    EXPECT_EQ(Run({"--check", "asm-two.dcp"}).exitStatus, 0);
}

// An error in the log fails the build whichever step wrote it, and the next run does not call
// the image up to date.
TEST_F(QorbuildOutcome, AnErrorInTheLogFailsTheBuildForGood) {
    SetSection("USERVARS", Lines{"@missing-variables.txt"});
    const test::ProgramResult build = Build();
    EXPECT_EQ(build.exitStatus, 1);
    EXPECT_TRUE(Has(build, "!E Failed to open user variables file")) << build.output;
    ExpectNoLinkOutputs();
    EXPECT_EQ(Build().exitStatus, 1);
    EXPECT_EQ(Run({"--check", "asm-two.dcp"}).exitStatus, 1);
}

// A chip the tools do not know: nothing is built for another one.
TEST_F(QorbuildOutcome, AnUnknownChipFailsTheBuild) {
    SetSection("TARGET", Lines{"Lost Board", "QORX999 FLASH"});
    const test::ProgramResult build = Build({"--yes"});
    EXPECT_EQ(build.exitStatus, 1) << build.output << build.errors;
    EXPECT_TRUE(Has(build, "!E Unsupported Chip in the target profile: QORX999 FLASH")) << build.output;
    EXPECT_FALSE(Has(build, "Compiling")) << build.output;
    ExpectNoLinkOutputs();
    EXPECT_EQ(Run({"asm-two.dcp", "--compile", "a.s"}).exitStatus, 1);
}

// Settings changed in the project file by hand rebuild what they reach: the sources for one
// that reaches the assembler, the link alone for one that only the link sees.
TEST_F(QorbuildOutcome, AChangedConfigurationIsBuiltAgain) {
    ASSERT_EQ(Build().exitStatus, 0);
    ASSERT_EQ(Run({"--check", "asm-two.dcp"}).exitStatus, 0);
    struct Case {
        const char* keyword;
        Lines lines;
        bool sources; // else only the link
    };
    const Case cases[] = {
        {"USERVARS", {"FAST"}, true},
        {"INCLUDEPATHS", {"lib"}, true},
        {"TARGET", {"QORB630", "QORB630"}, true},
        {"EMBED", {"1;-1;-1;0;3"}, true},
        {"BINARY", {"asm-two.bin", "19269;1;0;0;1;0;0;-1;0;0;0;0", ""}, false},
    };
    for (const Case& c : cases) {
        if (std::string(c.keyword) == "INCLUDEPATHS") {
            ProjectFileText text = ProjectFileText::FromContent(test::ReadFileBytes(folder + "asm-two.dcp"));
            Lines& all = text.Lines();
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(text.FindSection("LIBRARIES", "Debug")),
                       "[INCLUDEPATHS]");
            test::WriteFileBytes(folder + "asm-two.dcp", JoinProjectFileLines(all));
        }
        SetSection(c.keyword, c.lines);
        const test::ProgramResult check = Run({"--check", "asm-two.dcp"});
        EXPECT_EQ(check.exitStatus, 1) << c.keyword;
        EXPECT_NE(check.output.find("Configuration"), std::string::npos) << c.keyword << check.output;
        const test::ProgramResult build = Build();
        EXPECT_EQ(build.exitStatus, 0) << c.keyword << build.output;
        EXPECT_EQ(Has(build, "Compiling a.s"), c.sources) << c.keyword << build.output;
        EXPECT_TRUE(Has(build, "Linking...")) << c.keyword << build.output;
        EXPECT_EQ(Run({"--check", "asm-two.dcp"}).exitStatus, 0) << c.keyword;
    }
}

// With XDATA located after CODE the link is given no XDATA start and writes the one it placed
// (in page 0) back into the project, which the IDE saves on close. That start is the link's
// result, not a setting: the project built with it is still up to date, whatever page the
// start held before (a New Project's B7x0 default is in page 0x900).
TEST_F(QorbuildOutcome, TheXdataStartALinkWritesBackKeepsTheBuildUpToDate) {
    SetSection("TARGET", Lines{"QORB620 INTRAM", "QORB620 INTRAM"});
    SetSection("MAP", Lines{"FFFFFFFF", "9000000", "9000400", "1", "1", "400", "4000", "18", "9000000"});
    const test::ProgramResult build = Build();
    ASSERT_EQ(build.exitStatus, 0) << build.output;
    SetSection("MAP", Lines{"FFFFFFFF", "413", "813", "1", "1", "400", "4000", "18", "413"});
    const test::ProgramResult check = Run({"--check", "asm-two.dcp"});
    EXPECT_EQ(check.exitStatus, 0) << check.output;
}

// The key changes the digest; the file beside the image never holds it.
TEST_F(QorbuildOutcome, TheStoredSettingsHoldNoKey) {
    const std::string key = "0123-4567-89AB-CDEF-0123-4567-89AB-CDEF";
    SetSection("BINARY", Lines{"asm-two.bin", "19269;1;0;0;1;65535;0;-1;0;0;0;0", "", "[AES]", "Key=" + key});
    ASSERT_EQ(Build().exitStatus, 0);
    const std::string settings = test::ReadFileBytes(folder + "build/asm-two.settings");
    EXPECT_EQ(test::SplitCrLfLines(settings).size(), 2u) << settings;
    for (const std::string& part : {key, std::string("Key="), std::string("89AB-CDEF")})
        EXPECT_EQ(settings.find(part), std::string::npos) << settings;
    SetSection("AES", Lines{"Key=1123-4567-89AB-CDEF-0123-4567-89AB-CDEF"});
    EXPECT_EQ(Run({"--check", "asm-two.dcp"}).exitStatus, 1);
}

// Objects are named after their source's file name: two sources of one name are an error that
// names both, and nothing is linked.
TEST_F(QorbuildOutcome, TwoSourcesOfOneNameAreNamed) {
    fs::create_directories(folder + "sub");
    fs::copy_file(folder + "a.s", folder + "sub/a.s");
    SetSection("FILES", Lines{"a.s", "b.s", "sub\\a.s"}, "");
    SetSection("FILETREE", Lines{"0;a.s", "0;b.s", "0;sub\\a.s"}, "");
    const test::ProgramResult build = Build();
    EXPECT_EQ(build.exitStatus, 1);
    EXPECT_TRUE(Has(build, "!E " + folder + "a.s and " + folder + "sub/a.s are both built into a.o")) << build.output;
    EXPECT_FALSE(Has(build, "Linking...")) << build.output;
    ExpectNoLinkOutputs();
}

// A library build that succeeds exits 0.
TEST_F(QorbuildOutcome, ALibraryBuildThatSucceedsExitsZero) {
    // Library sources are assembled for no chip in particular.
    test::WriteFileBytes(folder + "a.s", "\tPUBLIC\t_a\r\n\tSEGMENT\tCODE\r\n_a\tLI\tR3,4\r\n\tRET\r\n");
    test::WriteFileBytes(folder + "b.s", "\tPUBLIC\t_b\r\n\tSEGMENT\tCODE\r\n_b\tLI\tR3,5\r\n\tRET\r\n");
    SetSection("CREATELIB", Lines{"2", "Libasm-two.a", "1000"});
    const test::ProgramResult build = Build();
    EXPECT_EQ(build.exitStatus, 0) << build.output << build.errors;
    EXPECT_TRUE(Exists("build/Libasm-two.a"));
    test::WriteFileBytes(folder + "b.s", "\tNOSUCHOP\r\n");
    EXPECT_EQ(Build().exitStatus, 1);
    EXPECT_FALSE(Exists("build/Libasm-two.a"));
}

// --yes answers OK to an OK/Cancel question as well: a configuration whose target needs checking
// no longer blocks the headless build of another one.
TEST_F(QorbuildOutcome, YesAnswersOkToo) {
    ProjectFileText text = ProjectFileText::FromContent(test::ReadFileBytes(folder + "asm-two.dcp"));
    Lines& all = text.Lines();
    Lines other = text.ConfigurationBlock("Debug");
    other[1] = "Other";
    for (size_t i = 0; i + 1 < other.size(); ++i) {
        if (other[i] == "[TARGET]")
            other[i + 1] = other[i + 2] = "QORB620 NOSUCHMODE";
        if (other[i] == "[TARGETDIR]")
            other[i + 1] = "build\\other\\"; // a folder of its own
    }
    all.insert(all.end() - 1, other.begin(), other.end());
    test::WriteFileBytes(folder + "asm-two.dcp", JoinProjectFileLines(all));

    const test::ProgramResult refused = Build();
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.errors.find(" -> Cancel\n"), std::string::npos) << refused.errors;
    const test::ProgramResult agreed = Build({"--yes"});
    EXPECT_EQ(agreed.exitStatus, 0) << agreed.errors;
    EXPECT_NE(agreed.errors.find(" -> OK\n"), std::string::npos) << agreed.errors;
}

// An old-format project converted on --yes: the converted file is written, the old one kept.
TEST_F(QorbuildOutcome, AnOldFormatProjectIsConvertedNotLost) {
    test::WriteFileBytes(folder + "old.dcp", "[NAME]\r\nold\r\n[FILES]\r\na.s\r\nb.s\r\n[WINDOWS]\r\n[BREAKPOINTS]\r\n"
                                             "[WATCH]\r\n[TARGET]\r\nQORB620\r\n[OS]\r\n\"\"\r\n[MAP]\r\nFFFFFFFF\r\n"
                                             "4000000\r\n4000000\r\n[HEX]\r\nold.hex\r\n[PATH]\r\nlib\r\ninc\r\n"
                                             "[LIBRARIES]\r\n[TRACE]\r\n0\r\n");
    const std::string old = test::ReadFileBytes(folder + "old.dcp");
    const test::ProgramResult result = Run({"old.dcp", "--yes", "--fixed-clock"});
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    EXPECT_EQ(test::ReadFileBytes(folder + "old_old.dcp"), old);
    ProjectFileText converted;
    ASSERT_TRUE(converted.Read(folder + "old.dcp"));
    ASSERT_FALSE(converted.Empty());
    EXPECT_EQ(converted.Lines()[0], "[CURRENTCONFIG]");
    // Opened again, it is a project of the current format: no question about the format.
    const test::ProgramResult again = Run({"old.dcp", "--check"});
    EXPECT_EQ(again.exitStatus, 0) << again.output << again.errors;
    EXPECT_EQ(again.errors.find("old format"), std::string::npos) << again.errors;
}

TEST_F(QorbuildOutcome, AProjectThatCannotBeLoadedSaysWhy) {
    SetSection("MAP", std::nullopt);
    const test::ProgramResult result = Build();
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errors.find("qorbuild: cannot load " + folder +
                                 "asm-two.dcp: the section [MAP] is missing in the configuration \"Debug\"\n"),
              std::string::npos)
        << result.errors;
}

} // namespace
} // namespace qor
