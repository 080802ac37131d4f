// Taking diagnostic lines apart, the per-file message store filled from the log, and where a
// double-click on a line of the build list leads.
#include "buildsys/BuildMessage.h"
#include "buildsys/BuildListActions.h"
#include "buildsys/BuildMessageStore.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

struct ParseCase {
    const char* line;
    bool found;
    const char* location;
    int32_t lineNumber;
    const char* expansionFile;
    int32_t expansionLine;
};

TEST(BuildMessage, ParsesLocationsAndExpansions) {
    const ParseCase cases[] = {
        {"!E a.s(12): bad", true, "!E a.s", 12, "", 0},
        {"!E C:\\p\\a.s(12): text Expanded from M1 in C:\\p\\m.inc(7)", true, "!E C:\\p\\a.s", 12, "C:\\p\\m.inc", 7},
        {"!W a.s(3): text Invoked from MAC in  b.inc(9)", true, "!W a.s", 3, "b.inc", 9},
        {"!W1 a.s(4): x", true, "!W1 a.s", 4, "", 0},
        // Nothing after the colon: the pattern wants blanks and text, the fallback finds it.
        {"!E a.s(12):", true, "!E a.s", 12, "", 0},
        // No colon after the parenthesis: no location.
        {"!E x(3) text", false, "", 0, "", 0},
        {"Compiling main.c (0.01 +0.010)", false, "", 0, "", 0},
        // The fallback looks on past a pair that no colon follows.
        {"note (x) f.c(3):y", true, "note (x) f.c", 3, "", 0},
        {"!E a.s(0x1F): hex", true, "!E a.s", 31, "", 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.line);
        BuildMessage message;
        // A value left from an earlier message: the lines without a location expect 0, so the
        // parser must reset the result even when it finds nothing.
        message.line = 99;
        EXPECT_EQ(ParseBuildMessage(message, c.line), c.found);
        EXPECT_EQ(message.location, c.location);
        // Line numbers may be written in hex as well, so 0x1F has to come out as 31.
        EXPECT_EQ(message.line, c.lineNumber);
        EXPECT_EQ(message.expansionFile, c.expansionFile);
        EXPECT_EQ(message.expansionLine, c.expansionLine);
    }
}

TEST(BuildMessage, StoreTakesDiagnosticsByRelativePath) {
    FileLineMessages store;
    // Collecting starts the store afresh, so this entry of an earlier build must be gone
    // afterwards.
    store.Add("stale.s", 1, 'E', "from the last build");
    // Paths are made relative to /p/. A line is taken only with a mark of one letter and at most
    // one digit, then a blank, then a place in parentheses; the progress line and the four
    // malformed lines leave no entry.
    CollectBuildMessages({"Compiling /p/src/main.c (0.01 +0.010)", "!W /p/src/a.s(12): first",
                          "!E /p/src/a.s(12): second", "!W1 /p/a.s(4): leveled", "!I /p/a.s(3): note",
                          "!Ex /p/a.s(1): no blank after the mark", "!W12 /p/a.s(1): two digits",
                          "!E /p/a.s 7: no parentheses", "!E a.s)(: reversed", "!E /q/b.s(5): elsewhere"},
                         "/p/", store);
    EXPECT_EQ(store.FindFile("stale.s"), nullptr);
    EXPECT_EQ(store.FileCount(), 3u);
    const auto* nested = store.FindFile("src/a.s");
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->size(), 1u);
    EXPECT_EQ((*nested)[0].line, 12);
    EXPECT_EQ((*nested)[0].kind, 'E');
    EXPECT_EQ((*nested)[0].text, "!W src/a.s(12): first\n!E src/a.s(12): second");
    const auto* top = store.FindFile("a.s");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->size(), 2u);
    EXPECT_EQ((*top)[0].line, 3);
    EXPECT_EQ((*top)[0].kind, 'I');
    EXPECT_EQ((*top)[1].line, 4);
    EXPECT_EQ((*top)[1].kind, 'W');
    EXPECT_EQ((*top)[1].text, "!W1 a.s(4): leveled");
    // A file outside the base folder is kept, under a path that climbs out of it with two dots.
    const auto* outside = store.FindFile("../q/b.s");
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ((*outside)[0].text, "!E ../q/b.s(5): elsewhere");
}

struct TargetCase {
    const char* line;
    BuildLineTarget::Kind kind;
    const char* file;
    int32_t lineNumber;
};

TEST(BuildMessage, DoubleClickTargets) {
    using Kind = BuildLineTarget::Kind;
    // Quotes around a name are removed, and a macro expansion wins over the place in front. The
    // link line names prog.bin but leads nowhere, and <cmdarg> gets a kind of its own so that the
    // caller can explain it instead of opening a file.
    const TargetCase cases[] = {
        {"Compiling main.c (0.01 +0.010)", Kind::OpenFile, "main.c", 0},
        {"Optimizing \"my main.c\" (0.01 +0.010)", Kind::OpenFile, "my main.c", 0},
        {"!E a.s(12): bad", Kind::ShowLine, "a.s", 12},
        {"!W1 a.s(4): x", Kind::ShowLine, "a.s", 4},
        {"!W a.s(4): x", Kind::ShowLine, "a.s", 4},
        {"!E a.s(12):", Kind::ShowLine, "a.s", 12},
        {"!E C:\\p\\a.s(12): text Expanded from M1 in C:\\p\\m.inc(7)", Kind::ShowLine, "C:\\p\\m.inc", 7},
        {"!E x(3) text", Kind::None, "", 0},
        {"!E <cmdarg>(1): bad option", Kind::UserVariableFormat, "<cmdarg>", 1},
        {"Linking prog.bin (1.00 +0.500)", Kind::None, "", 0},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.line);
        const BuildLineTarget target = TargetOfBuildLine(c.line);
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.file, c.file);
        // The line number is still the one written in the message, counted from one; the shift to
        // the editor's count is made later, when the line is shown.
        EXPECT_EQ(target.line, c.lineNumber);
    }
}

} // namespace
} // namespace qor::test
