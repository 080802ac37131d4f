// glyphkiln-export run as a program: a written table, the refusals with their exit status, and
// no file left behind when it fails.
#include "tests/glyphkiln/support/FreeTypeInk.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace test = qor::glyphkiln::test;
using qor::test::ProgramResult;

// Runs the export program and judges it from outside, by exit status, error text and the files it
// leaves. GlyphkilnExport puts the program's path in front of the options a test gives and returns
// what RunProgram collected. The tests pass output paths in scratch folders, then read the table
// back as bytes or look at the folder to see what a refused run left there. They need the DejaVu
// fonts, both by family name and as files in the dejavu folder.
ProgramResult GlyphkilnExport(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), GLYPHKILN_EXPORT_PROGRAM);
    qor::test::ProgramRequest request;
    request.argv = std::move(arguments);
    return qor::test::RunProgram(request);
}

TEST(GlyphkilnExport, WritesTheTableOfAnInstalledFamily) {
    // The label expected below, _SANS12, matches the stem of this file name in upper case, so
    // check it when renaming the file.
    const std::string path = qor::test::ScratchFolder() + "sans12.s";
    const ProgramResult run =
        GlyphkilnExport({"--font", "DejaVu Sans", "--size", "12", "--bold", "--pattern", "0..9", "-o", path});
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string table = qor::test::ReadFileBytes(path);
    EXPECT_NE(table.find("; Source Font used: DejaVu Sans (12 Points)\r\n"), std::string::npos);
    EXPECT_NE(table.find("_SANS12:\t; DejaVu Sans, 12\r\n"), std::string::npos);
    // The digits 0..9 are the codes 48 to 57, written as one first and last pair. The line ends
    // are compared as \r\n, which is why the file is read as bytes.
    EXPECT_NE(table.find("\tdb\t48,57\t; Chars from .. to\r\n"), std::string::npos);
}

// A font file given by path is the face drawn, not the installed face of its family: a bold
// oblique file as it is, a regular file slanted when italic is asked for. Each table is FreeType's
// rendering of that file, glyph by glyph.
TEST(GlyphkilnExport, AFontFileIsTheFaceDrawn) {
    struct Case {
        const char* file;
        const char* size;
        test::Style style;
        const char* family;
    };
    const std::vector<Case> cases = {
        {"DejaVuSans-BoldOblique.ttf", "8", test::Style::Regular, "DejaVu Sans"},
        {"DejaVuSans-BoldOblique.ttf", "24", test::Style::Regular, "DejaVu Sans"},
        {"DejaVuSerif-Bold.ttf", "12", test::Style::Italic, "DejaVu Serif"},
        {"DejaVuSansMono.ttf", "24", test::Style::Italic, "DejaVu Sans Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.size + " pt " + test::StyleName(c.style));
        const std::string file = std::string("/usr/share/fonts/truetype/dejavu/") + c.file;
        const std::string path = qor::test::ScratchFolder() + "face.s";
        std::vector<std::string> arguments = {"--font", file, "--size", c.size, "--pattern", "*", "-o", path};
        // The style asks for a slant on top of what the file draws. The bold oblique file
        // therefore runs as Regular with no flag, because its weight and slant are already in its
        // outlines.
        if (test::IsItalic(c.style)) {
            arguments.push_back("--italic");
        }
        const ProgramResult run = GlyphkilnExport(arguments);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        const std::string table = qor::test::ReadFileBytes(path);
        EXPECT_NE(table.find(std::string("; Source Font used: ") + c.family + " (" + c.size + " Points)\r\n"),
                  std::string::npos);
        // The reference gets the same file, size, style and pattern as the program did; if one of
        // them differed, the glyphs would not be comparable.
        test::ExpectTableInkIsFreeTypes(table, file, std::stoi(c.size), c.style,
                                        qor::glyphkiln::ParseCharacterPattern("*"));
    }
}

// Failures exit 1 and bad usage or input 2, each with a message and without a file.
TEST(GlyphkilnExport, FailuresLeaveNoFile) {
    const std::string folder = qor::test::ScratchFolder();
    const std::string out = folder + "out.s";
    // The output is the path that must not exist afterwards. It is kept apart from the arguments
    // because one case gives no -o at all and another names a folder that does not exist.
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string message;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"--font", "DejaVu Sans", "--size", "300", "--pattern", "W", "-o", out}, 1, "no drawing surface", out},
        {{"--font", "DejaVu Sans", "--size", "90", "--pattern", "*", "-o", out}, 1, "65535 (0xFFFF) words", out},
        {{"--font", "DejaVu Sans", "--size", "12", "--pattern", "W", "-o", folder + "missing/out.s"},
         1,
         "cannot write",
         folder + "missing/out.s"},
        {{"--font", "No Such Family 4711", "--size", "12", "--pattern", "W", "-o", out},
         2,
         "no font of the family",
         out},
        {{"--font", "DejaVu Sans", "--size", "12", "--pattern", "W"}, 2, "usage:", out},
        {{"--font", "DejaVu Sans", "--size", "12pt", "--pattern", "W", "-o", out}, 2, "whole number", out},
        {{"--font", "DejaVu Sans", "--size", "12", "--pattern", "\\x00", "-o", out}, 2, "selects no character", out},
        {{"--font", "DejaVu Sans", "--size", "12", "--pattern", "W", "-o", out, "extra"}, 2, "unknown argument", out},
    };
    for (const Case& c : cases) {
        const ProgramResult run = GlyphkilnExport(c.arguments);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(c.output));
    }
    // The checks in the loop look at the expected paths only. An empty folder also rules out
    // leftovers under other names, such as a temporary file or a newly made "missing" folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// An unwritable folder: the old table stays as it was.
TEST(GlyphkilnExport, AnUnwritableFolderKeepsTheOldTable) {
    // The superuser is not held back by the permission bits set below, so the export would succeed
    // and the test would prove nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const std::string folder = qor::test::ScratchFolder();
    const std::string path = folder + "table.s";
    // The temporary stream is closed at the end of this statement, so the old text is on file
    // before the program starts.
    std::ofstream(path) << "old table";
    // Read and execute still allow listing the folder and opening table.s, but no entry can be
    // created, renamed or removed in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const ProgramResult run = GlyphkilnExport({"--font", "DejaVu Sans", "--size", "12", "--pattern", "A", "-o", path});
    // The rights come back before the checks, so that a failing check cannot leave a folder that
    // resists being cleaned up.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(qor::test::ReadFileBytes(path), "old table");
    // The one entry is table.s itself; a second one would be a temporary file left by the failed
    // run.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

} // namespace
