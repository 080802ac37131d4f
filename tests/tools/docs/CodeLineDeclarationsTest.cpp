// Declarations that code lines make: C functions of compiler output, LFUNC/XFUNC functions and
// their stubs, the grouping of undocumented functions by name prefix, and prototype splitting.
#include "tools/docs/CommentDoc.h"
#include "tools/docs/PrefixTrie.h"
#include "tools/docs/SplitPrototype.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// The groups, functions and assembler functions of a listing parsed as the project build
// does, without the file line.
std::string ListingDump(const std::vector<std::string>& lines, bool autoDocument, int columns = 0) {
    CommentDoc doc;
    std::vector<std::string> messages;
    doc.ParseLibrarySource(messages, "t.lst", lines, columns, autoDocument);
    std::string dump = doc.DumpModel();
    // The text "file t.lst\n" is 11 characters long, so the result starts right after it; without
    // that line the whole dump comes back.
    const size_t files = dump.find("file t.lst\n");
    return files == std::string::npos ? dump : dump.substr(files + 11);
}

// Each case is a small listing with the exact model it must give. The refusals matter as much as
// the hits: an interrupted PUBLIC sequence or a //! inside the prototype must still leave the
// Default group, but no function in it.
TEST(CodeLineDeclarations, EdgeCasesGiveTheirModel) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        bool autoDocument;
        const char* dump;
    } cases[] = {
        {"PUBLIC, label, DECW XSPL and the prototype comment give one function",
         {"\tPUBLIC _mix", "_mix", "\tDECW\tXSPL", "; int mix(int a, int b) { return a; }"},
         true,
         "group Default \"Default\"\n  function int mix(int a, int b)\n"},
        {"a //! before the prototype's ) stops it",
         {"\tPUBLIC _mix", "_mix", "\tSXSP 2", "; int mix(int a //! no doc\n, int b)"},
         true,
         "group Default \"Default\"\n"},
        {"PUBLIC followed by another line clears the pending name",
         {"\tPUBLIC _mix", "_other", "\tDECW\tXSPL", "; int mix(int a)"},
         true,
         "group Default \"Default\"\n"},
        {"an LFUNC without arguments gives an empty stub",
         {"plain LFUNC ; nothing"},
         true,
         "group Default \"Default\"\n  function _asm_ plain()\nasm plain void documented by _asm_ plain()\n"},
        {"stub arguments: = parts as WORD, register pairs as DWORD, others dropped",
         {"mixer XFUNC R0 = count, R1:R2=buffer, R3 {scratch=R4}"},
         true,
         "group Default \"Default\"\n  function _asm_ mixer(WORD count, DWORD buffer)\n"
         "asm mixer R0=count,R1:R2=buffer,R3{scratch=R4} documented by _asm_ mixer(WORD count, DWORD buffer)\n"},
        {"a second LFUNC of one label keeps the first",
         {"twice LFUNC R0=a", "twice XFUNC R0=b"},
         true,
         "group Default \"Default\"\n  function _asm_ twice(WORD a)\nasm twice R0=a documented by _asm_ twice(WORD "
         "a)\n"},
        {"$include lines are not examined; listings without auto-document skip LFUNC",
         {"$include other LFUNC R0=a", "fn LFUNC R0=a"},
         false,
         ""},
        {"an alias marks its assembler function when the name itself has none",
         {"; ", ";!Function: void first(WORD a)", ";!Alias: void second(WORD a)", "second LFUNC R0=a",
          "third LFUNC R0=a"},
         true,
         "group Default \"Default\"\n  function void first(WORD a)\n    alias| void second(WORD a)\n"
         "  function _asm_ third(WORD a)\n"
         "asm second R0=a documented by void first(WORD a)\n"
         "asm third R0=a documented by _asm_ third(WORD a)\n"},
    };
    // A mismatch does not end the loop, so one run shows each failing case by its description.
    for (const auto& c : cases)
        EXPECT_EQ(ListingDump(c.lines, c.autoDocument), c.dump) << c.what;
}

// ParseSourceFile takes no auto-document switch, yet the assembler function is recorded. The
// blanks around = and the trailing comment are gone from its arguments.
TEST(CodeLineDeclarations, SourcesRecordLfuncEvenWithoutAutoDocument) {
    CommentDoc doc;
    std::vector<std::string> messages;
    doc.ParseSourceFile(messages, "t.s", {"fn LFUNC R0 = a ; the entry"});
    // The line break right after the arguments matters: it rules out a `documented by` part, so no
    // stub is tied to the function.
    EXPECT_NE(doc.DumpModel().find("asm fn R0=a\n"), std::string::npos);
}

// Gives the prefixes in the order the trie reports them, which the cases check too: `dsp` comes
// before the `dsp_fir` nested in it.
std::vector<std::string> Prefixes(const std::vector<std::string>& names) {
    PrefixTrie trie;
    for (const std::string& name : names)
        trie.Add(name);
    std::vector<std::string> prefixes;
    trie.FindCommonPrefixes(prefixes);
    return prefixes;
}

// The cases pin the thresholds. Five names must share a prefix; `_dsp_fir_a` and `dsp_fir_a` count
// as one name, so that list of five has just four and gives no group. The names `ab1` to `ab5`
// part after 2 characters, one short of the 3 needed.
TEST(CodeLineDeclarations, CollectPrefixesOverNameLists) {
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> prefixes;
    } cases[] = {
        {"five names sharing dsp_fir_ form a group, the trailing _ dropped",
         {"dsp_fir_a", "dsp_fir_b", "dsp_fir_c", "dsp_fir_d", "dsp_fir_e"},
         {"dsp_fir"}},
        {"four do not", {"dsp_fir_a", "dsp_fir_b", "dsp_fir_c", "dsp_fir_d"}, {}},
        {"leading _ is skipped; a second name of one node is not added",
         {"_dsp_fir_a", "dsp_fir_a", "dsp_fir_b", "dsp_fir_c", "dsp_fir_d"},
         {}},
        {"nested prefixes nest",
         {"dsp_fir_a", "dsp_fir_b", "dsp_fir_c", "dsp_fir_d", "dsp_fir_e", "dsp_iir_a", "dsp_iir_b", "dsp_iir_c",
          "dsp_iir_d", "dsp_iir_e"},
         {"dsp", "dsp_fir", "dsp_iir"}},
        {"the branch must sit 3 characters deep", {"ab1", "ab2", "ab3", "ab4", "ab5"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Prefixes(c.names), c.prefixes) << c.what;
    // Both leading underscores are skipped, so `__x` and `x` end at the same node and the second
    // Add reports false.
    PrefixTrie trie;
    EXPECT_TRUE(trie.Add("__x"));
    EXPECT_FALSE(trie.Add("x"));
}

// Checks the grouping through the parser: ten dsp names split into two groups of five below a
// common dsp group, while `other` shares no prefix with them and stays in Default.
TEST(CodeLineDeclarations, DefaultFunctionsMoveIntoPrefixGroups) {
    std::vector<std::string> lines;
    for (const char* name : {"dsp_fir_a", "dsp_fir_b", "dsp_fir_c", "dsp_fir_d", "dsp_fir_e", "dsp_iir_a", "dsp_iir_b",
                             "dsp_iir_c", "dsp_iir_d", "dsp_iir_e", "other"})
        lines.push_back(std::string(name) + " LFUNC");
    const std::string dump = ListingDump(lines, true);
    // Keeps the group part and drops the assembler functions listed after it. The `_asm_` in the
    // group lines does not match the search, as an underscore and not a blank follows its `asm`.
    const std::string groups = dump.substr(0, dump.find("asm "));
    EXPECT_EQ(groups,
              "group Default \"Default\"\n  function _asm_ other()\n"
              "group dsp \"dsp\"\n"
              "  group dsp_fir \"dsp_fir\"\n"
              "    function _asm_ dsp_fir_a()\n    function _asm_ dsp_fir_b()\n"
              "    function _asm_ dsp_fir_c()\n    function _asm_ dsp_fir_d()\n    function _asm_ dsp_fir_e()\n"
              "  group dsp_iir \"dsp_iir\"\n"
              "    function _asm_ dsp_iir_a()\n    function _asm_ dsp_iir_b()\n"
              "    function _asm_ dsp_iir_c()\n    function _asm_ dsp_iir_d()\n    function _asm_ dsp_iir_e()\n");
}

// A prototype needs a return type, a name and an opening parenthesis. The closing one may be
// missing, and then the arguments run to the end of the text. What follows a closing parenthesis
// is dropped, and blanks around the parts are trimmed.
TEST(CodeLineDeclarations, SplitPrototypeCases) {
    const struct {
        const char* text;
        bool splits;
        const char* name;
        const char* returnType;
        const char* arguments;
    } cases[] = {
        {"void f(WORD a)", true, "f", "void", "WORD a"},
        {"\tchar *  name ( int x , int y ) tail", true, "name", "char *", "int x , int y"},
        {"WORD g(open", true, "g", "WORD", "open"},
        {"f(void)", false, "", "", ""},
        {"void f", false, "", "", ""},
    };
    for (const auto& c : cases) {
        PrototypeParts parts;
        ASSERT_EQ(SplitPrototype(c.text, parts), c.splits) << c.text;
        // For a refused prototype the parts are left unchecked, so the table's empty strings say
        // nothing about them.
        if (!c.splits)
            continue;
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.returnType, c.returnType);
        EXPECT_EQ(parts.arguments, c.arguments);
    }
}

} // namespace
} // namespace qor
