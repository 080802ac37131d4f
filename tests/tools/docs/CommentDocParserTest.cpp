// Structured comments: keywords, text lines, markers and blocks, each case as source lines and
// the model dump (or the warnings) they must give; long lines; the golden dump of the fixtures.
#include "tools/docs/CommentDocParser.h"
#include "tests/support/FixturePath.h"
#include "tests/support/TestFiles.h"
#include "tools/docs/CommentDoc.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Each call parses into a fresh document, so cases cannot affect one another. A given `warnings`
// vector is overwritten, not added to, and can be reused.
std::string Dump(const std::vector<std::string>& lines, std::vector<std::string>* warnings = nullptr) {
    CommentDoc doc;
    std::vector<std::string> messages;
    doc.ParseSourceFile(messages, "t.s", lines);
    if (warnings)
        *warnings = messages;
    return doc.DumpModel();
}

// The dump without the title and file lines every dump starts with.
std::string Body(const std::vector<std::string>& lines) {
    const std::string dump = Dump(lines);
    const size_t files = dump.find("file t.s\n");
    // The text "file t.s\n" is 9 characters long, so the rest starts at the line after it. Without
    // that line the whole dump comes back and the comparison shows it.
    return files == std::string::npos ? dump : dump.substr(files + 9);
}

// Each case compares the whole body, so an extra line fails as much as a missing one. The Flags
// case first sets Macro so that the later !Macro has something to clear, and flags=1 shows that
// only NoAsm is left. In the Symbol case the function `gone` must vanish from the model, as the
// symbol takes its place.
TEST(CommentDocParse, EdgeCasesGiveTheirModel) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* body;
    } cases[] = {
        {"lower-case keyword right after the marker",
         {";!function: void f(void)"},
         "group Default \"Default\"\n  function void f(void)\n"},
        {"a blank before the keyword makes a text line",
         {";!DefGroup: g", ";!Group: g", ";! function: void f(void)"},
         "group g \"\"\n  | function: void f(void)\n"},
        {"blanks and a $ in front of a value go",
         {";!Function: void f(WORD a)", ";!Param:  $a the value"},
         "group Default \"Default\"\n  function void f(WORD a)\n    param\n      | a the value\n"},
        {"9 blanks give two tabs, 3 give none",
         {";!Function: void f(void)", ";!Brief: first", ";!         nine", ";!   three"},
         "group Default \"Default\"\n  function void f(void)\n    brief| first\n    brief| \\t\\tnine\n"
         "    brief| three\n"},
        {"; words ;! and //! start documentation",
         {"; words ;!Function: void f(void)", "; more words //!Brief: via slashes"},
         "group Default \"Default\"\n  function void f(void)\n    brief| via slashes\n"},
        {"a plain comment ends the block",
         {";!DefGroup: g", ";!Group: g", ";!Function: void f(void)", "; plain", ";!Brief: orphan"},
         "group g \"\"\n  function void f(void)\n  function \n    brief| orphan\n"},
        {"a multi-word Group looks up its first word",
         {";!DefGroup: g Title", "", ";!Group: g more words", ";!Function: void f(void)"},
         "group g \"Title\"\n  function void f(void)\n"},
        {"Flags NoAsm !Macro sets bit 1 and clears bit 2",
         {";!Function: void f(void)", ";!Flags: Macro", ";!Flags: NoAsm !Macro"},
         "group Default \"Default\"\n  function void f(void) flags=1\n"},
        {"a code line after ` and tab keeps its mark",
         {";!Function: void f(void)", ";!Example: f();", ";!`\tint x = f();"},
         "group Default \"Default\"\n  function void f(void)\n    example| f();\n    example| \\x7Fint x = f();\n"},
        {"Symbol replaces the open function, its rest is the first Output line",
         {";!Function: void gone(void)", ";!Symbol: MAX_X largest x", "", ";!Symbol: MAX_Y\tlimit"},
         "group Default \"Default\"\n  symbol MAX_X flags=4\n    output| largest x\n  symbol MAX_Y flags=4\n"
         "    output| limit\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(c.lines), c.body) << c.what;
}

// The second path differs from the first only in case and still counts as the same file. Parsing
// it again reports success but must not add the title, the function or the changes a second time.
TEST(CommentDocParse, TheSameFileParsedTwiceAddsNothing) {
    CommentDoc doc;
    std::vector<std::string> messages;
    const std::vector<std::string> lines{";!DocumentTitle: T", ";!Function: void f(void)", ";!Changes: 1.0"};
    EXPECT_TRUE(doc.ParseSourceFile(messages, "dir/t.s", lines));
    const std::string once = doc.DumpModel();
    EXPECT_TRUE(doc.ParseSourceFile(messages, "DIR/T.S", lines));
    EXPECT_EQ(doc.DumpModel(), once);
}

TEST(CommentDocParse, WarningsNameFileLineAndText) {
    const struct {
        std::vector<std::string> lines;
        const char* warning;
    } cases[] = {
        {{";!Bogus: x"}, "!W t.s(1): CommentDoc: Invalid Token Bogus"},
        {{"", ";!Function:"}, "!W t.s(2): CommentDoc: Missing function name!"},
        {{";!Group: nowhere else"}, "!W t.s(1): CommentDoc: Group not found: nowhere else"},
        {{";!Image: x.png"}, "!W t.s(1): CommentDoc: No Group for Image x.png"},
        {{";!DefGroup: g One", ";!DefGroup: g Two"}, "!W t.s(2): CommentDoc: Incompatible redefinition of group g"},
        {{";!StructElem: x"}, "!W t.s(1): CommentDoc: Not within Structure/Enumeration!"},
        {{";!EnumDef: E", ";!StructElem: x"}, "!W t.s(2): CommentDoc: Structure/Enumeration Element mismatch!"},
        {{";!StructDef: S", ";!StructPtr: P", ";!StructPtr: Q"}, "!W t.s(3): CommentDoc: Pointer type already set!"},
        {{";!StructDef: S", ";!EnumDef: E"}, "!W t.s(2): CommentDoc: Unterminated Structure/Enumeration: E"},
        {{";!Function: void f(void)", ";!NoAsm: x"}, "!W t.s(2): CommentDoc: Unhandled Token void f(void)"},
        {{";!Structure: S", "\tWORD"}, "!W t.s(2): CommentDoc: Missing Structure Name"},
        {{";!Structure: S", "\tstructdef S", "\tWORD"}, "!W t.s(3): CommentDoc: Missing Argument in Structure S"},
        {{";!Structure: S", "\tstructdef S", "\tstructdef T"},
         "!W t.s(3): CommentDoc: Structure already has a Name: S"},
        {{";x\x1b"
          "F\"other.c\"S(41)",
          ";!Bogus: y ;\x1b"
          "DS(7)"},
         "!W t.s(7): CommentDoc: Invalid Token Bogus"},
        {{";\x1b"
          "F\"other.c\"",
          ";!Bogus: y"},
         "!W other.c(2): CommentDoc: Invalid Token Bogus"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        Dump(c.lines, &warnings);
        // front() on an empty vector is undefined, so a case without a warning ends the test here.
        ASSERT_FALSE(warnings.empty()) << c.warning;
        EXPECT_EQ(warnings.front(), c.warning);
    }
    std::vector<std::string> warnings;
    // The flag set in the source silences the unknown keyword, the same one that warns in the
    // first case.
    Dump({";!GlobalFlags: IgnoreInvalidToken", ";!Bogus: x"}, &warnings);
    EXPECT_TRUE(warnings.empty());
}

TEST(CommentDocParse, LongLinesAreCutWithOneWarning) {
    std::string huge = ";!Function: void f(void)";
    std::vector<std::string> warnings;
    const std::string brief = ";!Brief: " + std::string(100 * 1024, 'x');
    const std::string dump = Dump({huge, brief}, &warnings);
    // The brief line is 9 + 102400 = 102409 characters long. Its text is too long as well, yet
    // only the cut of the line is reported.
    EXPECT_EQ(warnings, (std::vector<std::string>{"!W t.s(2): CommentDoc: Line cut after 2047 characters"}));
    // The line keeps 2047 bytes; its text after the marker is cut to 1023 bytes.
    EXPECT_NE(dump.find("brief| " + std::string(1023 - 7, 'x') + "\n"), std::string::npos) << dump.substr(0, 200);

    warnings.clear();
    // This line has 1509 characters and fits the line limit, but the 1507 after the marker exceed
    // 1023, so this time the cut of the text is reported.
    Dump({huge, ";!Brief: " + std::string(1500, 'y')}, &warnings);
    EXPECT_EQ(warnings, (std::vector<std::string>{"!W t.s(2): CommentDoc: Text cut after 1023 characters"}));
}

TEST(CommentDocParse, StructureBodiesBecomeMembers) {
    const std::string body = Body({";!Structure: S first", "$\tstructdef S ; // the S", "\tWORD a, 2 ; of a",
                                   "\t; more on a", "\tDWORD b", "\tstructend", "\tWORD notamember"});
    // Comments behind and between the members join the text of the item before them, so `more on
    // a` goes to a. Lines after structend add no member, which the missing `notamember` shows.
    EXPECT_EQ(body, "structure S\n  | S first\n  | the S\n  member WORD a , 2\n    | of a\n    | more on a\n"
                    "  member DWORD b\n");
}

std::vector<std::string> FixtureLines(const std::string& name) {
    return test::SplitCrLfLines(test::ReadFileBytes(test::FixturePath("doc/" + name)));
}

TEST(CommentDocParse, FixturesGiveTheGoldenDump) {
    CommentDoc doc;
    std::vector<std::string> messages;
    // The names given here must agree with the golden file, since the dump names the parsed files.
    // Source and listing go into one document, in this order.
    doc.ParseSourceFile(messages, "tests/tools/fixtures/doc/lib1.s", FixtureLines("lib1.s"));
    doc.ParseLibrarySource(messages, "tests/tools/fixtures/doc/lib1.lst", FixtureLines("lib1.lst"), 2, false);
    EXPECT_EQ(doc.DumpModel(), test::ReadFileBytes(test::FixturePath("doc/lib1.dump")));
    // Both parses share `messages`, so two is the total for source and listing together.
    EXPECT_EQ(messages.size(), 2u);
}

} // namespace
} // namespace qor
