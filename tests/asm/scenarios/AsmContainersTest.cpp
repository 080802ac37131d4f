/*
 * Exercises the assembler's tables and containers through their public calls and compares the
 * answers with fixed expectations. The tests build their own container objects, so a result
 * depends on the order of calls inside a test and not on which test ran before. Many follow one
 * path: fill the container, query it, change or empty it, then query again, so that an answer
 * remembered from before the change would show up. Where records are handed out by pointer, the
 * pointer itself is compared, which checks identity as well as content. The directive table feeds
 * both the table checks and the keyword trie, whose matches the statement splitter then reports.
 */
#include "asm/base/AesRegionList.h"
#include "asm/base/AsmTextHelpers.h"
#include "asm/base/IntArray.h"
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/StatementRecord.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvPredefinedSymbolTable.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/macro/MacroTable.h"
#include "asm/object/NumberedNameList.h"
#include "asm/object/PublicSymbolList.h"
#include "common/StringHash.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qor {
namespace {

TEST(AsmTables, CountsAndUniqueNames) {
    // The sizes are exact, so adding or dropping a table entry means changing these numbers too.
    EXPECT_EQ(Asm16DirectiveTable().size(), 78u);
    EXPECT_EQ(Asm16PredefinedSymbolTable().size(), 142u);
    std::map<std::string, int> seen;
    // The post-increment yields the count before this entry: 0 for a new name, 1 for a repeat,
    // which fails and prints the name.
    for (const AsmDirective& d : Asm16DirectiveTable())
        EXPECT_EQ(seen[d.name]++, 0) << d.name;
}

// A predefined name may occur in several entries as long as no two of them claim the same class
// bit. Otherwise one target would find two meanings for the name.
TEST(AsmTables, RepeatedRegisterNamesHaveDisjointClasses) {
    std::map<std::string, uint32_t> classes;
    int allTargets = 0;
    for (const Asm16PredefinedSymbol& s : Asm16PredefinedSymbolTable()) {
        // The limit of 19 characters does not count the terminating zero.
        EXPECT_LE(std::string(s.name).size(), 19u);
        if (s.flags & PredefinedSymbolFlag::AllTargets)
            ++allTargets;
        // A name met for the first time starts with an empty mask. If its entries carry bits 1 and
        // 2, the checks see 0 & 1 and then 1 & 2, both zero, and the mask ends as 3; a further
        // entry with bit 2 would give 3 & 2 and fail.
        uint32_t& mask = classes[s.name];
        const uint32_t own = s.flags & (PredefinedSymbolFlag::ClassMask | PredefinedSymbolFlag::AllTargets);
        EXPECT_EQ(mask & own, 0u) << s.name;
        mask |= own;
    }
    // This counts entries, not distinct names.
    EXPECT_EQ(allTargets, 26);
}

TEST(KeywordTrie, LookupIgnoresCaseAndRejectsOutsideCharacters) {
    KeywordTrie trie;
    trie.LoadDirectives(Asm16DirectiveTable());
    for (const char* w : {"equ", "EQU", "Equ"})
        EXPECT_EQ(trie.Lookup(w), (KeywordMatch{2, 0xC1})) << w;
    // A character outside the set, wherever it stands, ends the look-up with no keyword.
    for (const char* w : {"EQU3", "3", "#EQU", "E\xC5U", "EQU\x01", "E U"})
        EXPECT_EQ(trie.Lookup(w), KeywordMatch{}) << w;
    EXPECT_EQ(trie.Lookup(""), KeywordMatch{});
    EXPECT_EQ(trie.Lookup("EQ"), KeywordMatch{}); // a prefix is no keyword
    EXPECT_EQ(trie.Lookup("%__iswyx"), (KeywordMatch{6, 0x109}));
    EXPECT_EQ(trie.Lookup("$endif"), (KeywordMatch{7, 0xE9}));
    // Emptying the trie leaves it usable: a keyword it knew before now gives the same empty match
    // as an unknown word.
    trie.RemoveAll();
    EXPECT_EQ(trie.Lookup("EQU"), KeywordMatch{});
}

TEST(KeywordTrie, InstructionRecordsKeepTableOrderPerMnemonic) {
    // The trie keeps pointers to these records rather than copies, as the address comparisons
    // below show, so the array has to outlive the trie.
    static const Asm16Instruction records[] = {
        {0x1000, 7, "MOV", 0, 1, 0, {}},
        {0x10, 9, "ADD", 0, 1, 0, {}},
        {0x2F, 7, "MOV", 0, 2, 0, {}},
        {0x1000, 7, "MOV", 0, 3, 0, {}},
    };
    KeywordTrie trie;
    // The first field of a record is matched against this mask, 0x1010. 0x1000 and 0x10 each share
    // a bit with it, while 0x2F has bits 0 to 3 and 5 set and shares none, so that MOV form is
    // left out.
    trie.LoadInstructions(0x10 | 0x1000, records);
    const KeywordTrie::Node* mov = trie.FindNode("mov");
    ASSERT_NE(mov, nullptr);
    ASSERT_EQ(mov->instructions.size(), 2u); // the 0x2F record does not apply
    EXPECT_EQ(mov->instructions[0], &records[0]);
    EXPECT_EQ(mov->instructions[1], &records[3]);
    // For an instruction, the second member of the match is the record's second field, here the 9
    // of ADD.
    EXPECT_EQ(trie.Lookup("ADD"), (KeywordMatch{1, 9}));
}

// A later load adds nodes and records, which moves them: the records of an earlier load stay
// with their keyword, before the later ones, and a directive sharing a prefix leaves them be.
TEST(KeywordTrie, LaterLoadsKeepTheRecordsOfEarlierOnes) {
    static const Asm16Instruction first[] = {
        {0x10, 7, "MOV", 0, 1, 0, {}},
        {0x10, 9, "ADD", 0, 1, 0, {}},
    };
    static const Asm16Instruction second[] = {
        {0x10, 7, "MOV", 0, 2, 0, {}},
        {0x10, 11, "MOVX", 0, 1, 0, {}},
    };
    KeywordTrie trie;
    trie.LoadInstructions(0x10, first);
    trie.LoadInstructions(0x10, second);
    trie.LoadDirectives(Asm16DirectiveTable());
    // The span is fetched after the last load, because loading can move the storage it points
    // into.
    const std::span<const Asm16Instruction* const> mov = Asm16InstructionForms(trie, "MOV");
    ASSERT_EQ(mov.size(), 2u);
    EXPECT_EQ(mov[0], &first[0]);
    EXPECT_EQ(mov[1], &second[0]);
    ASSERT_EQ(Asm16InstructionForms(trie, "ADD").size(), 1u);
    EXPECT_EQ(Asm16InstructionForms(trie, "ADD")[0], &first[1]);
    ASSERT_EQ(Asm16InstructionForms(trie, "MOVX").size(), 1u);
    EXPECT_EQ(Asm16InstructionForms(trie, "MOVX")[0], &second[1]);
    // MO is a path inside the trie on the way to MOV, but it has no records of its own and must
    // not borrow those of the longer word.
    EXPECT_TRUE(Asm16InstructionForms(trie, "MO").empty());
    EXPECT_EQ(trie.Lookup("EQU"), (KeywordMatch{2, 0xC1}));
    // EQU is a known keyword, yet it came from the directives, so it has no instruction forms.
    EXPECT_TRUE(Asm16InstructionForms(trie, "EQU").empty());
}

TEST(StatementRecord, SplitsFields) {
    KeywordTrie trie;
    trie.LoadDirectives(Asm16DirectiveTable());
    StatementRecord s;
    // No instructions were loaded, so ADD is not a keyword of this trie. The split into fields
    // does not depend on that: the second word is still the operation.
    s.SetText(&trie, 4, "LBL ADD R0,R1");
    EXPECT_EQ(s.Text(s.Label()), "LBL");
    EXPECT_EQ(s.Text(s.Operation()), "ADD");
    EXPECT_EQ(s.Text(s.Operand(0)), "R0");
    EXPECT_EQ(s.Text(s.Operand(1)), "R1");
    EXPECT_TRUE(s.Operand(2).IsEmpty());

    // The same record is used again, so the label LBL of the previous line must be gone. A line
    // that starts with a tab has no label.
    s.SetText(&trie, 5, "\tDW A ,B");
    EXPECT_TRUE(s.Label().IsEmpty());
    EXPECT_EQ(s.OperationKeyword(), (KeywordMatch{2, 0xCA}));
    EXPECT_EQ(s.Text(s.Operand(0)), "A "); // a blank before a comma stays
    EXPECT_EQ(s.Text(s.Operand(1)), "B");

    // The operation decides how operands are split: DW above separates at the comma, while IS
    // takes the rest of the line as one operand, commas included.
    s.SetText(&trie, 6, "X IS A,B,C");
    EXPECT_EQ(s.Text(s.Operand(0)), "A,B,C");
    EXPECT_TRUE(s.Operand(1).IsEmpty());

    // The fields must still give the right text from the new object. The source is read afterwards
    // on purpose: it has to be left empty, with no field referring to text it no longer holds.
    StatementRecord moved(std::move(s));
    EXPECT_EQ(moved.Text(moved.Label()), "X");
    EXPECT_TRUE(s.LineText().empty());
    EXPECT_TRUE(s.Label().IsEmpty());
}

TEST(NumberedNameList, NumbersInOrderOfUse) {
    NumberedNameList list;
    list.Add("A");
    list.Add("B");
    list.Add("C");
    // Numbers are given at the first request, not at adding: B was added second but is asked for
    // first and gets 0. Asking again returns the same number.
    EXPECT_EQ(list.FindAndNumber("B")->number, 0);
    EXPECT_EQ(list.FindAndNumber("A")->number, 1);
    EXPECT_EQ(list.FindAndNumber("B")->number, 0);
    // Names are compared with case. A failed search returns null and uses up no number.
    EXPECT_EQ(list.FindAndNumber("b"), nullptr);
    std::string order;
    for (const auto& node : list.Chain())
        order += node.name;
    // Numbered nodes come first, in the order of their numbers, and C, never asked for, stays
    // behind them.
    EXPECT_EQ(order, "BAC");
    EXPECT_EQ(list.Chain().back().number, NumberedNameList::Unnumbered);
    EXPECT_EQ(list.NumberedCount(), 2);
    EXPECT_EQ(list.TotalCount(), 3u);
}

TEST(MacroTable, LineMapNamesInnermostInvocation) {
    MacroTable table;
    table.AddDefinition("OUTER", "a.s", 1);
    table.AddDefinition("INNER", "a.s", 5);
    EXPECT_EQ(table.IndexOf("INNER"), 1);
    EXPECT_EQ(table.IndexOf("inner"), -1);
    table.EndInvocation(3); // nothing open: ignored
    table.BeginInvocation(0, 10, 2, "");
    table.BeginInvocation(1, 11, 4, "x");
    table.EndInvocation(5);
    table.EndInvocation(2000);
    EXPECT_EQ(table.Current(), nullptr);
    EXPECT_EQ(table.InvocationAt(4)->macroIndex, 1);
    // The link to the enclosing invocation remains usable after both have ended.
    EXPECT_EQ(table.InvocationAt(4)->previous->macroIndex, 0);
    EXPECT_EQ(table.InvocationAt(2)->macroIndex, 0);
    EXPECT_EQ(table.InvocationAt(2000)->macroIndex, 0);
    EXPECT_EQ(table.InvocationAt(1), nullptr);
    EXPECT_EQ(table.InvocationAt(5000), nullptr);
    // Reset drops the definitions as well as the line map, so macro indexes obtained earlier mean
    // nothing afterwards.
    table.Reset();
    EXPECT_EQ(table.InvocationAt(4), nullptr);
    EXPECT_EQ(table.DefinitionCount(), 0u);
}

TEST(MacroTable, LineMapFillsTheLinesBetweenInnerInvocations) {
    MacroTable table;
    table.AddDefinition("OUTER", "a.s", 1);
    table.AddDefinition("INNER", "a.s", 5);
    table.AddDefinition("NEXT", "a.s", 9);
    table.BeginInvocation(0, 10, 10, "");
    table.BeginInvocation(1, 11, 12, "");
    table.EndInvocation(13);
    table.BeginInvocation(1, 12, 15, "");
    table.EndInvocation(15);
    table.BeginInvocation(1, 13, 18, "");
    table.EndInvocation(17); // ends before it began: claims nothing
    table.EndInvocation(20);
    // The next invocation begins on the last line of the one before, which keeps it.
    table.BeginInvocation(2, 20, 20, "");
    table.EndInvocation(22);
    const struct {
        int32_t line;
        int32_t macroIndex; // -1 for no invocation
    } cases[] = {{9, -1}, {10, 0}, {11, 0}, {12, 1}, {13, 1}, {14, 0}, {15, 1},
                 {16, 0}, {17, 0}, {18, 0}, {20, 0}, {21, 2}, {22, 2}, {23, -1}};
    // Asked in order, backwards, and skipping about: the answers do not depend on the question
    // before.
    const size_t count = std::size(cases);
    // There are 14 cases and the steps are 1, 13 and 5. Step 13 is one backwards modulo 14, and 5
    // goes 0, 5, 10, 1, 6 and so on. A step must share no factor with the number of cases, or some
    // are skipped: with 15 cases, step 5 would visit just three of them.
    for (size_t step : {size_t{1}, count - 1, size_t{5}}) {
        for (size_t i = 0, n = 0; n < count; i = (i + step) % count, ++n) {
            const MacroInvocation* invocation = table.InvocationAt(cases[i].line);
            EXPECT_EQ(invocation ? invocation->macroIndex : -1, cases[i].macroIndex)
                << "line " << cases[i].line << ", step " << step;
        }
    }
}

// The first addition allocates 1024 elements. A smaller Reserve does not shrink the array, and a
// larger one keeps the old values and makes the new elements readable as zero.
TEST(IntArray, GrowsAndKeepsZeros) {
    IntArray a;
    a.Add(5);
    EXPECT_EQ(a.Capacity(), 1024);
    a.Reserve(10);
    EXPECT_EQ(a.Capacity(), 1024);
    a.Reserve(2000);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[1999], 0);
}

TEST(AesRegionList, HoldsSixteen) {
    AesRegionList list;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(list.Add(i, i + 1, 0, 0, 0));
    // The seventeenth region is refused by the return value, and the sixteen already held stay as
    // they were.
    EXPECT_FALSE(list.Add(99, 100, 0, 0, 0));
    EXPECT_EQ(list.Count(), 16);
    EXPECT_EQ(list[15].start, 15u);
}

TEST(EmbeddedFileList, PadsToWordsAndSortsByName) {
    const std::filesystem::path dir = test::ScratchFolder();
    const std::string three = (dir / "embed3.bin").string();
    const std::string empty = (dir / "embed0.bin").string();
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the list reads it.
    std::ofstream(three, std::ios::binary) << "abc";
    std::ofstream(empty, std::ios::binary);

    EmbeddedFileList list;
    const EmbeddedFile* f = list.Add("zeta", three);
    ASSERT_NE(f, nullptr);
    // The length stays that of the file, 3, while the data is filled up with a zero byte to 4.
    EXPECT_EQ(f->length, 3u);
    ASSERT_EQ(f->data.size(), 4u);
    EXPECT_EQ(f->data[2], 'c');
    EXPECT_EQ(f->data[3], 0);
    // A null result covers several refusals: a name already listed, an empty file, a missing file
    // and, further down, one that is too large.
    EXPECT_EQ(list.Add("zeta", three), nullptr);
    EXPECT_EQ(list.Add("e", empty), nullptr);
    EXPECT_EQ(list.Add("m", (dir / "missing.bin").string()), nullptr);
    const std::string huge = (dir / "huge.bin").string();
    std::ofstream(huge, std::ios::binary).put('x');
    // Resizing makes the file one byte longer than the limit without writing that much data.
    std::filesystem::resize_file(huge, EmbeddedFileList::MaxBytes + 1);
    EXPECT_EQ(list.Add("h", huge), nullptr);
    ASSERT_NE(list.Add("\xC1"
                       "x",
                       three),
              nullptr);
    ASSERT_NE(list.Add("alpha", three), nullptr);
    std::string order;
    // The order string also shows that the refused additions left no entry behind, since e, m and
    // h do not appear in it.
    for (const auto& [name, file] : list.Files())
        order += name.substr(0, 1);
    EXPECT_EQ(order, "az\xC1"); // byte order: 0xC1 sorts after letters
}

TEST(AsmTextHelpers, ParseRegisterName) {
    // Blanks before the name are skipped but one after it is an error. The digit must be 0 to 7,
    // and a single H or L in either case may follow without changing the number, so R4H gives 4
    // and R4HL gives -1.
    const std::pair<const char*, int> cases[] = {
        {"R0", 0},   {"r7", 7},    {" \tR4H", 4}, {"R5l", 5},  {"R8", -1}, {"R", -1},
        {"R4X", -1}, {"R4HL", -1}, {"DR0", -1},   {"R4 ", -1}, {"", -1},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(ParseRegisterName(text), number) << text;
}

// Gives names with the same first character the same hash, which forces them into one bucket
// chain. The cast keeps bytes from 0x80 upwards from turning into huge values through sign
// extension.
uint32_t FirstByteHash(std::string_view s, uint32_t) {
    return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}

TEST(SymbolHashMap, DefineRedefineRemove) {
    SymbolHashMap map(SymbolHashMap::AssemblerBucketCount, FirstByteHash);
    EXPECT_EQ(map.BucketCount(), 7919u);
    SymbolRecord* a = map.Define("A1", 1, 0x80, 0x80);
    ASSERT_NE(a, nullptr);
    a->attachedText = "kept";
    // Redefining returns the same record with the new value and leaves its attached text alone, so
    // pointers held by callers stay good.
    EXPECT_EQ(map.Define("A1", 2, 0x80, 0x80), a); // same bucket chain, overwritten in place
    EXPECT_EQ(a->value.IntValue(), 2);
    EXPECT_EQ(a->attachedText, "kept");
    ASSERT_NE(map.Define("A2", 1, 0, 0), nullptr);
    // A refused definition returns null and leaves the old value, 1, in place.
    EXPECT_EQ(map.Define("A2", 5, 0x80, 0x80), nullptr); // plain then redefinable: refused
    EXPECT_EQ(map.Lookup("A2")->value.IntValue(), 1);
    EXPECT_TRUE(map.Remove("A1"));
    EXPECT_FALSE(map.Remove("A1"));
    EXPECT_EQ(map.Lookup("A1"), nullptr);
    // A1 and A2 share a chain, so unlinking A1 must not lose its neighbour.
    EXPECT_NE(map.Lookup("A2"), nullptr);
    map.RemoveAll();
    EXPECT_EQ(map.Lookup("A2"), nullptr);
}

// A name found once is found faster the next time; removing it, or emptying the table, must
// still be seen by the next look-up, for short and long names alike.
TEST(SymbolHashMap, LookupSeesRemovalOfAFoundName) {
    SymbolHashMap map(SymbolHashMap::AssemblerBucketCount, FirstByteHash);
    // The lengths are 1, 2, 7, 8 and 2. The last name contains a zero byte and needs its explicit
    // length, because a string built from the bare literal would stop at the zero and equal the
    // first name.
    for (const std::string& name : std::vector<std::string>{"R", "R1", "SEVEN_7", "EIGHT__8", std::string("R\0", 2)}) {
        SCOPED_TRACE(name);
        ASSERT_NE(map.Define(name, 1, 0x80, 0x80), nullptr);
        ASSERT_NE(map.Lookup(name), nullptr);
        // The name is asked for a second time so that the repeated look-up is tested too, not just
        // the first one.
        EXPECT_EQ(map.Lookup(name)->value.IntValue(), 1);
        EXPECT_TRUE(map.Remove(name));
        EXPECT_EQ(map.Lookup(name), nullptr);
        SymbolRecord* again = map.Define(name, 2, 0x80, 0x80);
        ASSERT_NE(again, nullptr);
        // The new definition carries 2 instead of 1, so an answer left over from the removed
        // record would be noticed.
        EXPECT_EQ(map.Lookup(name), again);
        EXPECT_EQ(map.Lookup(name)->value.IntValue(), 2);
        map.RemoveAll();
        EXPECT_EQ(map.Lookup(name), nullptr);
    }
    // Names that share their first bytes stay apart.
    SymbolRecord* r = map.Define("R", 1, 0x80, 0x80);
    SymbolRecord* r1 = map.Define("R1", 2, 0x80, 0x80);
    SymbolRecord* nul = map.Define(std::string("R\0", 2), 3, 0x80, 0x80);
    // In the second round these names have been found before, and they must still not be mistaken
    // for one another.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(map.Lookup("R"), r);
        EXPECT_EQ(map.Lookup("R1"), r1);
        EXPECT_EQ(map.Lookup(std::string("R\0", 2)), nul);
    }
}

// A source defines far more labels than the table has buckets to begin with: the table grows,
// and every record stays where it was, found by its name, removable, and the table emptied
// and filled again.
TEST(SymbolHashMap, GrowsWithItsNamesAndKeepsEveryRecord) {
    SymbolHashMap map(3, StringHash);
    std::vector<SymbolRecord*> records;
    // Odd numbers give short names such as L17 and even ones longer names such as LABEL_18. The
    // number keeps them distinct.
    const auto name = [](int i) { return (i % 2 ? "L" : "LABEL_") + std::to_string(i); };
    for (int round = 0; round < 2; ++round) {
        records.clear();
        for (int i = 0; i < 5000; ++i) {
            // The pointers are collected while the table grows from 3 buckets and compared after
            // the last addition, so growth may relink records but not move them.
            records.push_back(map.Define(name(i), i, 0, 0));
            ASSERT_NE(records.back(), nullptr);
        }
        EXPECT_EQ(map.Count(), 5000u);
        EXPECT_GE(map.BucketCount(), 5000u);
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(map.Lookup(name(i)), records[static_cast<size_t>(i)]) << name(i);
            EXPECT_EQ(records[static_cast<size_t>(i)]->value.IntValue(), i);
        }
        EXPECT_EQ(map.Lookup("LABEL_5000"), nullptr);
        EXPECT_TRUE(map.Remove(name(17)));
        EXPECT_EQ(map.Lookup(name(17)), nullptr);
        EXPECT_EQ(map.Lookup(name(18)), records[18]);
        EXPECT_EQ(map.Count(), 4999u);
        // The walk over the names meets each name left once, with its own record, across
        // chains of many nodes.
        std::map<std::string, const SymbolRecord*> visited;
        map.ForEach([&](std::string_view visitedName, const SymbolRecord& record) {
            // The insertion reports false for a name already visited, which catches a walk that
            // passes a node twice; the size check below catches one that is missed.
            EXPECT_TRUE(visited.emplace(std::string(visitedName), &record).second) << visitedName;
        });
        EXPECT_EQ(visited.size(), 4999u);
        EXPECT_EQ(visited.count(name(17)), 0u);
        EXPECT_EQ(visited[name(4999)], records[4999]);
        map.RemoveAll();
        EXPECT_EQ(map.Count(), 0u);
        EXPECT_EQ(map.Lookup(name(18)), nullptr);
    }
}

// The chain as "name+number" words, "-" for an unnumbered node.
std::string ChainText(const NumberedNameList& list) {
    std::string text;
    for (const NumberedNameList::Node& node : list.Chain()) {
        if (!text.empty())
            text += ' ';
        text += node.name + (node.number == NumberedNameList::Unnumbered ? "-" : std::to_string(node.number));
    }
    return text;
}

TEST(NumberedNameList, DuplicatesAndLateAdditionsKeepChainOrder) {
    // Steps: "+N" adds N, "N=k" expects FindAndNumber(N) to give number k ("N=x": null), "!" clears.
    struct Case {
        const char* steps;
        const char* chain;
    };
    // An added node goes directly behind the numbered ones, so unnumbered nodes stand latest
    // first. In the last case A0 is followed by D, C, B; C=1 gives A0 C1 D B, adding E gives A0 C1
    // E D B, and E=2 and D=3 leave A0 C1 E2 D3 B.
    static const Case cases[] = {
        {"", ""},
        {"X=x", ""},
        {"+A +B +A", "A- B- A-"},
        {"+A +B +A A=0 A=0", "A0 B- A-"},            // the latest A is numbered, in place
        {"+A +B +C A=0 C=1", "A0 C1 B-"},            // a node from the back moves forward
        {"+A +B A=0 +A A=0 +C C=1", "A0 C1 A- B-"},  // a numbered node hides later ones
        {"+A +B +A B=0 +B B=0 A=1", "B0 A1 B- A-"},  // an added B after B is numbered is not
        {"+AB +A A=0 AB=1 a=x ABC=x B=x", "A0 AB1"}, // whole names, case counts
        {"+A +B A=0 ! A=x +B +A A=0 B=1", "A0 B1"},  // numbers start again after Clear
        {"+A A=0 +B +C +D C=1 +E E=2 D=3", "A0 C1 E2 D3 B-"},
    };
    for (const Case& c : cases) {
        NumberedNameList list;
        std::istringstream steps(c.steps);
        std::string step;
        while (steps >> step) {
            if (step == "!") {
                list.Clear();
            } else if (step[0] == '+') {
                list.Add(step.substr(1));
            } else {
                const size_t equals = step.find('=');
                // The search itself hands out the number, so the steps have to run in the order
                // written, and asking for a name changes the chain.
                const NumberedNameList::Node* node = list.FindAndNumber(step.substr(0, equals));
                if (step[equals + 1] == 'x') {
                    EXPECT_EQ(node, nullptr) << c.steps << " at " << step;
                } else {
                    ASSERT_NE(node, nullptr) << c.steps << " at " << step;
                    EXPECT_EQ(node->name, step.substr(0, equals)) << c.steps;
                    EXPECT_EQ(node->number, std::stoi(step.substr(equals + 1))) << c.steps << " at " << step;
                }
            }
        }
        const std::string chain = ChainText(list);
        EXPECT_EQ(chain, c.chain) << c.steps;
        EXPECT_EQ(list.TotalCount(), list.Chain().size());
        // The numbered nodes are counted afresh from the chain, to check the count the list keeps
        // for itself.
        int32_t numbered = 0;
        for (const NumberedNameList::Node& node : list.Chain())
            numbered += node.number != NumberedNameList::Unnumbered;
        EXPECT_EQ(list.NumberedCount(), numbered) << c.steps;
    }
}

TEST(NumberedNameList, ManyNamesEachAddedTwice) {
    constexpr int count = 3000;
    const auto name = [](int i) { return "N" + std::to_string(i); };
    NumberedNameList list;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; ++i)
            list.Add(name(i));
    // Used in a scattered order, twice: the second use finds the number of the first.
    const auto usedAt = [](int k) { return k * 7 % count; };
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < count; ++k) {
            // The index is k * 7 % 3000, so k = 429 gives 3003 % 3000 = 3. As 7 and 3000 share no
            // factor, each name comes up once per round; a count divisible by 7 would repeat names
            // and break the expected numbers.
            const NumberedNameList::Node* node = list.FindAndNumber(name(usedAt(k)));
            ASSERT_NE(node, nullptr) << k;
            ASSERT_EQ(node->number, k) << name(usedAt(k));
        }
    EXPECT_EQ(list.NumberedCount(), count);
    EXPECT_EQ(list.TotalCount(), 2u * count);
    // The numbered nodes in order of use, then the first round's nodes, latest added first.
    int position = 0;
    for (const NumberedNameList::Node& node : list.Chain()) {
        if (position < count) {
            ASSERT_EQ(node.number, position);
            ASSERT_EQ(node.name, name(usedAt(position)));
        } else {
            ASSERT_EQ(node.number, NumberedNameList::Unnumbered);
            // The nodes added last were numbered, which leaves those of the first round: position
            // 3000 expects N2999 and position 5999 expects N0.
            ASSERT_EQ(node.name, name(2 * count - 1 - position));
        }
        ++position;
    }
}

TEST(PublicSymbolList, ContainsFollowsAddAndRemoveAll) {
    PublicSymbolList list;
    EXPECT_FALSE(list.Contains("P0"));
    // Enough entries for the list and its index to grow several times, every fifth name a second
    // time (a name may be listed twice), while the index keeps answering.
    constexpr int count = 1000;
    const auto name = [](int i) { return "P" + std::to_string(i); };
    for (int i = 0; i < count; ++i) {
        list.Add(name(i), i % 3, i);
        // The repeated name has index i / 2, which is never above i, so it is already listed and
        // name(i + 1) is still absent.
        if (i % 5 == 0)
            list.Add(name(i / 2), 1, -i);
        ASSERT_TRUE(list.Contains(name(i))) << i;
        ASSERT_FALSE(list.Contains(name(i + 1))) << i;
    }
    // Repeats count as entries: 1000 names and 200 repeats make 1200.
    ASSERT_EQ(list.Count(), static_cast<size_t>(count + count / 5));
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(list.Contains(name(i))) << i;
    for (const char* absent : {"p7", "P", "P1000", "P70000", "", "P7 ", "P07"})
        EXPECT_FALSE(list.Contains(absent)) << absent;
    EXPECT_EQ(list[0].name, "P0");
    EXPECT_EQ(list[1].name, "P0");
    EXPECT_EQ(list[1].value, 0);
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0u);
    // The index has to be emptied together with the list, or P7 would still be found here.
    EXPECT_FALSE(list.Contains("P7"));
    list.Add("P7", 0, 1);
    EXPECT_TRUE(list.Contains("P7"));
    EXPECT_FALSE(list.Contains("P8"));
    // Many entries added before the next question are all filed by it.
    for (int i = 0; i < count; ++i)
        list.Add(name(count - i), 0, i);
    for (int i = 1; i <= count; ++i)
        EXPECT_TRUE(list.Contains(name(i))) << i;
    EXPECT_FALSE(list.Contains(name(0)));
}

} // namespace
} // namespace qor
