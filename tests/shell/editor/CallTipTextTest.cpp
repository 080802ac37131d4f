// Call tips of library entries: the word a tip is for, the entry found, the exact bytes of the
// tip with its links for functions in both languages, structures and enumerations, the
// documentation cut after five lines with links to other entries, and the highlighted argument.
#include "shell/editor/CallTipText.h"

#include "tools/docs/LibraryIndex.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Builds a link as the tip holds it: byte 1E, one digit, ":", the shown text, byte 1F. For
// example, index 0 and "point" give 1E, "0:point", 1F. The index is added to the character '0', so
// it must stay within 0 to 9.
std::string L(int index, const std::string& shown) {
    return std::string("\x1E") + char('0' + index) + ":" + shown + "\x1F";
}
// The closing link uses ">" instead of ":" and follows a blank line. It takes the index after the
// links in the body, so a tip with one link in its body ends with DocLink(1).
std::string DocLink(int index) {
    return std::string("\n\n\x1E") + char('0' + index) + ">Go to documentation...\x1F";
}

struct CallTipFixture : ::testing::Test {
    LibraryIndex index;

    // Adds a function entry. An assertion that fails here leaves only this helper, not the calling
    // test, which then goes on and fails at its lookup.
    void Function(const std::string& name, const std::string& detail, const std::string& cArgs,
                  const std::string& asmArgs, const std::string& extra = "") {
        ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Function, {}, name, detail, cArgs, asmArgs, extra));
    }
    // Finds the entry and builds its tip in one step. A missing entry is reported with its word
    // and yields an empty tip, so the caller's comparisons still run without a null entry.
    CallTip Tip(const std::string& word, TipSourceKind source, bool exactOnly = false) {
        const LibraryIndexNode* entry = FindCallTipEntry(index, word, exactOnly);
        EXPECT_NE(entry, nullptr) << word;
        return entry ? BuildCallTip(index, *entry, source) : CallTip{};
    }
};

TEST_F(CallTipFixture, FunctionsInAssemblerAndC) {
    Function("mem_copy", "void", "void *to, const void *from, int n", "R1: to, R2: from, R3: n");
    const CallTip asmTip = Tip("mem_copy", TipSourceKind::Asm);
    EXPECT_EQ(asmTip.text, "mem_copy(R1: to, R2: from, R3: n)" + DocLink(0));
    EXPECT_EQ(asmTip.links, std::vector<std::string>{"@mem_copy"});
    EXPECT_EQ(Tip("mem_copy", TipSourceKind::C).text, "void mem_copy(void *to, const void *from, int n)" + DocLink(0));
    // A lookup without exactOnly is still strict: neither a shortened name nor another case finds
    // the entry.
    EXPECT_EQ(FindCallTipEntry(index, "mem_cop", false), nullptr);
    EXPECT_EQ(FindCallTipEntry(index, "MEM_COPY", false), nullptr);
}

TEST_F(CallTipFixture, StructuresInBothLanguages) {
    ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Structure, {"int x", "int y"}, "point", "", "", "", ""));
    // An entry without elements whose detail names another structure is shown as a pointer to it.
    // That name takes link 0, which moves the documentation link to 1.
    ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Structure, {}, "ppoint", "point", "", "", ""));
    // The assembler form reads its members from the detail text. A tab or a semicolon separates
    // name and type, a third field becomes the comment, and the empty line and "bad", which has no
    // separator, are skipped.
    ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Structure, {}, "frame", "x\tDW\tleft\n\nbad\ny;DW", "", "", ""));
    EXPECT_EQ(Tip("point", TipSourceKind::C).text, "Structure point\nElements:\nint x\nint y\n" + DocLink(0));
    const CallTip pointer = Tip("ppoint", TipSourceKind::C);
    EXPECT_EQ(pointer.text, "ppoint is pointer to structure " + L(0, "point") + "\n" + DocLink(1));
    EXPECT_EQ(pointer.links, (std::vector<std::string>{"@point", "@ppoint"}));
    EXPECT_EQ(Tip("frame", TipSourceKind::Asm).text,
              "structdef frame\n   x DW ; left\n   y DW\nstructend" + DocLink(0));
}

TEST_F(CallTipFixture, EnumerationShowsEightMembersAsLinks) {
    // Ten members, of which eight are shown before the dots. They use links 0 to 7, the
    // documentation link is 8, and all indices stay single digits.
    std::vector<std::string> members;
    for (int i = 0; i < 10; ++i)
        members.push_back("MODE_" + std::to_string(i) + "\tmode " + std::to_string(i));
    ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Enumeration, members, "modes", "", "", "", ""));
    const CallTip tip = Tip("modes", TipSourceKind::C);
    std::string expected = "Enumeration modes\nElements:\n";
    for (int i = 0; i < 8; ++i)
        expected += L(i, "MODE_" + std::to_string(i)) + " - mode " + std::to_string(i) + "\n";
    expected += "...\n" + DocLink(8);
    EXPECT_EQ(tip.text, expected);
    ASSERT_EQ(tip.links.size(), 9u);
    EXPECT_EQ(tip.links[7], "@MODE_7");
}

TEST_F(CallTipFixture, DocumentationIsCutAfterFiveLinesAndLinksOtherEntries) {
    // This entry exists so that its name inside the other function's documentation becomes a link.
    Function("wait_ready", "", "void", "");
    Function("tx_byte", "int", "int b", "R1: b",
             "#MARKDOWN Sends\\_one \xC3\xA4 byte;\tsee wait_ready\nline 2\nline 3 wait_ready\nline 4\nline 5\nline "
             "6\nline 7");
    const CallTip tip = Tip("tx_byte", TipSourceKind::C);
    EXPECT_EQ(tip.text, "int tx_byte(int b)\n Sends_one  byte; see " + L(0, "wait_ready") + "\nline 2\nline 3 " +
                            L(0, "wait_ready") + "\nline 4\nline 5\n..." + DocLink(1));
    // Both mentions of wait_ready share link 0. Names found in the documentation are stored bare,
    // while the documentation link carries an "@".
    EXPECT_EQ(tip.links, (std::vector<std::string>{"wait_ready", "@tx_byte"}));
}

TEST(CallTipWordScan, FindsTheOpenCall) {
    struct Case {
        const char* line;
        int caret;
        const char* word;
    };
    // Each caret stands at the end of its line. The closed call g(b, c) in the first line is
    // passed over, so the open one is f; in the second, g is still open. Blanks between name and
    // parenthesis are allowed, and a parenthesis without a name, or one already closed, gives no
    // word.
    const Case cases[] = {
        {"  x = f(a, g(b, c), d, e", 24, "f"},
        {"  x = f(a, g(b, ", 16, "g"},
        {"\tcall tx_byte  (R1", 18, "tx_byte"},
        {"  (a + b", 8, ""},
        {"  f(a)", 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<CallTipWord> word = FindCallTipWord(c.line, c.caret);
        EXPECT_EQ(word ? word->word : "", c.word);
    }
}

TEST(CallTipArgument, CountsCommasOfTheOuterCall) {
    const std::string tip = "int f(int a, int b, int c, int d)";
    // The comma inside g(b, c) does not count. The other three put the caret in the fourth
    // argument.
    const std::string line = "f(a, g(b, c), d, e";
    const std::pair<int, int> fourth = CallTipArgumentRange(line, 0, int(line.size()), tip);
    // The pair holds start and end offsets into the tip. The range begins right after the comma,
    // so the blank before "int d" belongs to it.
    EXPECT_EQ(tip.substr(size_t(fourth.first), size_t(fourth.second - fourth.first)), " int d");
    const std::pair<int, int> first = CallTipArgumentRange("f(", 0, 2, tip);
    EXPECT_EQ(tip.substr(size_t(first.first), size_t(first.second - first.first)), "int a");
    // A fifth argument has no parameter in this tip, and the range is then empty.
    const std::pair<int, int> beyond = CallTipArgumentRange("f(1,2,3,4,5", 0, 11, tip);
    EXPECT_EQ(beyond.first, beyond.second);
}

} // namespace
} // namespace qor
