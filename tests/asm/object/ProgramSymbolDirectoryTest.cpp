// The program symbol directory: line tables, modules, and the queries of the debugger and views.
#include "asm/object/ProgramSymbolDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qor {
namespace {

std::vector<int32_t> SecondKeysOf(const ModuleLineTable& table, int32_t firstKey) {
    std::vector<int32_t> keys;
    for (auto p = table.FindByFirstKey(firstKey); p; p = table.Next(p))
        keys.push_back(p.Get().secondKey);
    return keys;
}

TEST(ModuleLineTable, DuplicatesAndOrder) {
    ModuleLineTable table;
    EXPECT_TRUE(table.Add(false, 10, 5));
    EXPECT_FALSE(table.Add(false, 10, 6));
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_TRUE(table.Add(true, 10, 7));
    EXPECT_TRUE(table.Add(true, 9, 1));
    EXPECT_TRUE(table.Add(true, 10, 3));
    EXPECT_EQ(SecondKeysOf(table, 10), (std::vector<int32_t>{5, 7, 3}));
    EXPECT_EQ(SecondKeysOf(table, 9), (std::vector<int32_t>{1}));
    EXPECT_FALSE(table.FindByFirstKey(11));
}

TEST(ModuleLineTable, KeysSharingABucket) {
    ModuleLineTable table;
    ASSERT_TRUE(table.Add(false, 394, 394 + 389));
    ASSERT_TRUE(table.Add(false, 5, 5));
    ASSERT_TRUE(table.Add(false, -384, -1)); // negative keys hash as unsigned numbers
    EXPECT_EQ(table.FindByFirstKey(5).Get().secondKey, 5);
    EXPECT_EQ(table.FindByFirstKey(394).Get().secondKey, 783);
    EXPECT_EQ(table.FindBySecondKey(783).Get().firstKey, 394);
    EXPECT_EQ(table.FindBySecondKey(5).Get().firstKey, 5);
    EXPECT_EQ(table.FindBySecondKey(-1).Get().firstKey, -384);

    // A second key moves to its new chain.
    EXPECT_TRUE(table.SetSecondKey(394, 0x100));
    EXPECT_FALSE(table.FindBySecondKey(783));
    EXPECT_EQ(table.FindBySecondKey(0x100).Get().firstKey, 394);
    EXPECT_FALSE(table.SetSecondKey(77, 1));
}

// Keys of one bucket, rising, falling and repeated; then records move to other second keys,
// the last record of a chain among them, and later records must still join the chains in order.
void CheckChainOrder(ModuleLineTable& table) {
    constexpr int32_t B = static_cast<int32_t>(ModuleLineTable::Buckets);
    ASSERT_TRUE(table.Add(true, 3 * B, 3 * B));
    ASSERT_TRUE(table.Add(true, 5 * B, 5 * B));
    ASSERT_TRUE(table.Add(true, B, B));
    ASSERT_TRUE(table.Add(true, 5 * B, 7 * B));
    ASSERT_FALSE(table.Add(false, 5 * B, 1));
    ASSERT_TRUE(table.Add(false, 6 * B, 6 * B));
    EXPECT_EQ(SecondKeysOf(table, 5 * B), (std::vector<int32_t>{5 * B, 7 * B}));

    ASSERT_TRUE(table.SetSecondKey(5 * B, 2));
    ASSERT_TRUE(table.SetSecondKey(6 * B, 8 * B));
    ASSERT_TRUE(table.Add(true, 9 * B, 7 * B));
    ASSERT_TRUE(table.Add(true, 10 * B, 9 * B));
    ASSERT_TRUE(table.Add(true, 11 * B, 4 * B));
    const auto firstKeysOf = [&](int32_t secondKey) {
        std::vector<int32_t> keys;
        for (auto p = table.FindBySecondKey(secondKey); p; p = table.Next(p))
            keys.push_back(p.Get().firstKey);
        return keys;
    };
    std::vector<int32_t> chain;
    for (int32_t key : {B, 3 * B, 4 * B, 5 * B, 7 * B, 8 * B, 9 * B})
        for (int32_t first : firstKeysOf(key))
            chain.push_back(first);
    EXPECT_EQ(chain, (std::vector<int32_t>{B, 3 * B, 11 * B, 5 * B, 9 * B, 6 * B, 10 * B}));
    EXPECT_EQ(firstKeysOf(2), (std::vector<int32_t>{5 * B}));

    // The last record of the chain moves to its head: a record added later goes behind the
    // record that is last now.
    ASSERT_TRUE(table.SetSecondKey(10 * B, 0));
    ASSERT_TRUE(table.Add(true, 12 * B, 8 * B));
    EXPECT_EQ(firstKeysOf(8 * B), (std::vector<int32_t>{6 * B, 12 * B}));
    EXPECT_EQ(firstKeysOf(0), (std::vector<int32_t>{10 * B}));
    EXPECT_TRUE(firstKeysOf(9 * B).empty());
    ASSERT_TRUE(table.Add(true, 13 * B, 9 * B));
    EXPECT_EQ(firstKeysOf(9 * B), (std::vector<int32_t>{13 * B}));

    // The record linked last into a chain moves to another chain.
    ASSERT_TRUE(table.Add(true, 14 * B, 10 * B));
    ASSERT_TRUE(table.SetSecondKey(14 * B, 3));
    ASSERT_TRUE(table.Add(true, 15 * B, 10 * B));
    ASSERT_TRUE(table.Add(true, 16 * B, 9 * B));
    EXPECT_EQ(firstKeysOf(10 * B), (std::vector<int32_t>{15 * B}));
    EXPECT_EQ(firstKeysOf(9 * B), (std::vector<int32_t>{13 * B, 16 * B}));
    EXPECT_EQ(firstKeysOf(3), (std::vector<int32_t>{14 * B}));
}

TEST(ModuleLineTable, ChainOrderOfASmallTable) {
    ModuleLineTable table;
    CheckChainOrder(table);
}

TEST(ModuleLineTable, ChainOrderOfALargeTable) {
    // Chains long enough that their ends are kept; the records lie in another bucket.
    ModuleLineTable table;
    constexpr int32_t B = static_cast<int32_t>(ModuleLineTable::Buckets);
    for (int32_t i = 0; i < 4 * static_cast<int32_t>(ModuleLineTable::LongWalk); ++i)
        ASSERT_TRUE(table.Add(false, 1 + i * B, 1 + i * B));
    CheckChainOrder(table);
    EXPECT_EQ(table.FindByFirstKey(1 + 7 * B).Get().secondKey, 1 + 7 * B);
}

TEST(ModuleLineTable, GrowsPastItsFirstCapacity) {
    ModuleLineTable table;
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(table.Add(false, i, 1000 - i));
    for (int32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(table.FindByFirstKey(i).Get().secondKey, 1000 - i);
        ASSERT_EQ(table.FindBySecondKey(1000 - i).Get().firstKey, i);
    }
}

// A key far past the consecutive keys waits in the chains until the keys reach it; then it
// lives in one place: found once, duplicates refused, later records behind earlier ones.
TEST(ModuleLineTable, FarKeyReachedByConsecutiveKeys) {
    ModuleLineTable table;
    ASSERT_TRUE(table.Add(false, 0, 0));
    ASSERT_TRUE(table.Add(false, 600, 600));
    ASSERT_TRUE(table.Add(false, -1, 601));
    for (int32_t key = 1; key < 600; ++key)
        ASSERT_TRUE(table.Add(false, key, key));
    ASSERT_TRUE(table.Add(false, 700, 700));
    EXPECT_FALSE(table.Add(false, 600, 1));
    ASSERT_TRUE(table.Add(true, 600, 5));
    EXPECT_EQ(SecondKeysOf(table, 600), (std::vector<int32_t>{600, 5}));
    EXPECT_EQ(SecondKeysOf(table, 5), (std::vector<int32_t>{5}));
    EXPECT_EQ(table.FindBySecondKey(5).Get().firstKey, 5);
    EXPECT_EQ(table.FindBySecondKey(601).Get().firstKey, -1);
    EXPECT_EQ(table.FindByFirstKey(700).Get().secondKey, 700);
    EXPECT_FALSE(table.FindByFirstKey(650));
    EXPECT_FALSE(table.FindByFirstKey(100000));
    table.Clear();
    EXPECT_FALSE(table.FindByFirstKey(600));
    ASSERT_TRUE(table.Add(false, 600, 1));
    EXPECT_EQ(table.FindByFirstKey(600).Get().secondKey, 1);
}

// Lines without code (address -1) among lines with code, as a listing adds them: every key
// keeps its records in the order they took it, also when a record in the middle of a long run
// of equal keys takes an address, and when code placed again repeats the addresses.
TEST(ModuleLineTable, LongRunsOfEqualKeys) {
    ModuleLineTable table;
    constexpr int32_t Lines = 3000;
    for (int32_t line = 0; line < Lines; ++line)
        ASSERT_TRUE(table.Add(true, line, line % 3 == 0 ? 0x100 + line % 64 : -1));
    const auto firstKeysOf = [&](int32_t secondKey) {
        std::vector<int32_t> keys;
        for (auto p = table.FindBySecondKey(secondKey); p; p = table.Next(p))
            keys.push_back(p.Get().firstKey);
        return keys;
    };
    std::vector<int32_t> noCode = firstKeysOf(-1);
    ASSERT_EQ(noCode.size(), 2000u);
    EXPECT_TRUE(std::is_sorted(noCode.begin(), noCode.end()));
    EXPECT_EQ(firstKeysOf(0x100 + 5).size(), 16u); // lines 69, 261, 453, ... at one address

    ASSERT_TRUE(table.SetSecondKey(1000, 0x900));
    ASSERT_TRUE(table.Add(true, Lines, -1));
    noCode = firstKeysOf(-1);
    ASSERT_EQ(noCode.size(), 2000u);
    EXPECT_EQ(std::count(noCode.begin(), noCode.end(), 1000), 0);
    EXPECT_EQ(noCode.back(), Lines);
    EXPECT_TRUE(std::is_sorted(noCode.begin(), noCode.end()));
    EXPECT_EQ(firstKeysOf(0x900), (std::vector<int32_t>{1000}));
    // The first and the last record of a run take addresses too.
    ASSERT_TRUE(table.SetSecondKey(1, 0x901));
    ASSERT_TRUE(table.SetSecondKey(Lines, 0x901));
    noCode = firstKeysOf(-1);
    EXPECT_EQ(noCode.front(), 2);
    EXPECT_EQ(noCode.back(), Lines - 1);
    EXPECT_EQ(firstKeysOf(0x901), (std::vector<int32_t>{1, Lines}));
}

// A Kyv module of main.s whose listing starts at global line 1: line 6 (no code), three
// listing lines of line 7 (label, comment, instruction at 0x20), line 8 at 0x21; and an
// include file module after it.
struct Program {
    ProgramSymbolDirectory directory;
    ProgramModuleRef main;
    ProgramModuleRef include;

    Program() {
        main = directory.AddModule("/p/main.s", 1, 0, false, false, "", -1, -1);
        main.AddListedLine(true, 6, -1);
        main.AddListedLine(true, 7, -1);
        main.AddListedLine(true, 7, -1);
        main.AddListedLine(true, 7, 0x20);
        main.AddListedLine(true, 8, 0x21);
        main.AddAddressLine(true, 0x30, 9); // code of a line under $NOLIST
        include = directory.AddModule("/p/inc.s", 6, 0, false, false, "", -1, -1);
        include.AddListedLine(true, 1, -1);
    }
};

TEST(ProgramSymbolDirectory, LineIndexOf) {
    Program p;
    EXPECT_EQ(p.directory.LineIndexOf("/p/main.s", 7, false), 2);
    EXPECT_EQ(p.directory.LineIndexOf("/p/main.s", 7, true), 4);
    EXPECT_EQ(p.directory.LineIndexOf("/p/main.s", 6, true), -1);
    EXPECT_EQ(p.directory.LineIndexOf("/p/main.s", 6, false), 1);
    EXPECT_EQ(p.directory.LineIndexOf("/p/inc.s", 1, false), 6);
    EXPECT_EQ(p.directory.LineIndexOf("/p/other.s", 7, false), -1);
    // Names that differ in case are one file only when they resolve to one.
    EXPECT_EQ(p.directory.LineIndexOf("/p/MAIN.s", 7, false), -1);

    // A later module of the same file that has the line wins.
    ProgramModuleRef again = p.directory.AddModule("/p/main.s", 7, 0, false, false, "", -1, -1);
    again.AddListedLine(true, 6, 0x40);
    EXPECT_EQ(p.directory.LineIndexOf("/p/main.s", 6, true), 7);
}

TEST(ProgramSymbolDirectory, FindSourceOfAddress) {
    Program p;
    std::string name;
    int32_t line = 0;
    EXPECT_EQ(p.directory.FindSourceOfAddress(0x21, name, line, ""), 5);
    EXPECT_EQ(name, "/p/main.s");
    EXPECT_EQ(line, 8);

    // A line listed without code that takes its address later.
    EXPECT_EQ(p.directory.FindSourceOfAddress(0x100, name, line, ""), -1);
    EXPECT_TRUE(p.main.SetLineAddress(6, 0x100));
    EXPECT_EQ(p.directory.FindSourceOfAddress(0x100, name, line, ""), 1);
    EXPECT_EQ(line, 6);

    // Code without a listing line of its own: the source is known, the listing line is not.
    EXPECT_EQ(p.directory.FindSourceOfAddress(0x30, name, line, ""), -1);
    EXPECT_EQ(name, "/p/main.s");
    EXPECT_EQ(line, 9);

    EXPECT_EQ(p.directory.FindSourceOfAddress(0x21, name, line, "DSP"), -1);
    EXPECT_EQ(name, "");
    EXPECT_EQ(line, -1);
}

TEST(ProgramSymbolDirectory, AddressAtLine) {
    Program p;
    bool wyx = true;
    int32_t index = 2; // the label line of line 7
    EXPECT_EQ(p.directory.AddressAtLine(index, wyx), 0x20);
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(wyx);
    index = 1; // line 6 has no code and nothing follows of it
    EXPECT_EQ(p.directory.AddressAtLine(index, wyx), -1);
    EXPECT_EQ(index, 2);
    index = 5;
    EXPECT_EQ(p.directory.AddressAtLine(index, wyx), 0x21);
    EXPECT_EQ(index, 5);
    index = 0; // before every module
    EXPECT_EQ(p.directory.AddressAtLine(index, wyx), -1);
}

TEST(ProgramSymbolDirectory, SourceLineAt) {
    Program p;
    ProgramModuleRef m = p.directory.AddModule("/p/b.s", 7, 0, false, false, "", -1, -1);
    m.AddListedLine(true, 3, 0x50);
    m.AddListedLine(true, 3, 0x51);
    std::string name;
    int32_t line = 0;
    p.directory.SourceLineAt(name, 8, line, true);
    EXPECT_EQ(name, ""); // line 3 was shown with its code already
    p.directory.SourceLineAt(name, 8, line, false);
    EXPECT_EQ(name, "/p/b.s");
    EXPECT_EQ(line, 3);
    p.directory.SourceLineAt(name, 4, line, true); // the first of line 7 with code
    EXPECT_EQ(name, "/p/main.s");
    EXPECT_EQ(line, 7);
    p.directory.SourceLineAt(name, 99, line, false);
    EXPECT_EQ(name, "");
}

TEST(ProgramSymbolDirectory, FindSymbol) {
    ProgramSymbolDirectory directory;
    ProgramModuleRef kyv = directory.AddModule("/p/main.s", 0, 0, false, false, "", -1, -1);
    kyv.AddSymbol("START", 0x10, 0x21, 1);
    kyv.AddSymbol("BUF", 0x20, 0x08, 2);
    kyv.AddSymbol("$SIGNATURE", 0x1234, 0x41, 0);
    ProgramModuleRef dsp = directory.AddModule("/p/dsp.wyx", 0, 0, false, true, "PROG", 0x100, 0x20);
    dsp.AddSymbol("START", 0x3, 0, 0);
    ProgramModuleRef exact = directory.AddModule("/p/c.s", 0, 0, true, false, "", -1, -1);
    exact.AddSymbol("mixed", 7, 0x10, 0);

    int32_t value = 0;
    uint32_t kind = 0;
    std::string source;
    int32_t extra = 0;
    ASSERT_TRUE(directory.FindSymbol(":start", value, kind, source, extra, false));
    EXPECT_EQ(value, 0x10);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(source, "/p/main.s");
    EXPECT_EQ(extra, 1);
    ASSERT_TRUE(directory.FindSymbol("prog:start", value, kind, source, extra, false));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(kind, 6u);
    EXPECT_FALSE(directory.FindSymbol("other:start", value, kind, source, extra, false));
    ASSERT_TRUE(directory.FindSymbol("buf", value, kind, source, extra, false));
    EXPECT_EQ(kind, 3u);
    // Once upper-cased for a module without case, the name stays upper-case.
    EXPECT_FALSE(directory.FindSymbol("mixed", value, kind, source, extra, false));
    EXPECT_FALSE(directory.FindSymbol("$SIGNATURE", value, kind, source, extra, false));
    ASSERT_TRUE(directory.FindSymbol("$SIGNATURE", value, kind, source, extra, true));
    EXPECT_EQ(kind, 0x41u);
    EXPECT_FALSE(directory.FindSymbol("", value, kind, source, extra, true));
}

TEST(ProgramSymbolDirectory, WyxPrograms) {
    Program p;
    ProgramModuleRef dsp = p.directory.AddModule("/p/dsp.wyx", 7, 0, false, true, "Prog", 0, 0);
    dsp.AddListedLine(true, 1, 0);
    int32_t address = 0;
    int32_t size = 5;
    EXPECT_FALSE(p.directory.FindWyxImage("prog", address, size));
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(dsp.SetWyxImage(0x200, 0x40));
    ASSERT_TRUE(p.directory.FindWyxImage("PROG", address, size));
    EXPECT_EQ(address, 0x200);
    EXPECT_EQ(size, 0x40);

    std::string name = "x";
    EXPECT_TRUE(p.directory.WyxProgramAtLine(name, 7, ""));
    EXPECT_EQ(name, "Prog");
    EXPECT_TRUE(p.directory.WyxProgramAtLine(name, 8, "/p/main.s")); // source line 8 of main.s
    EXPECT_EQ(name, "");
    EXPECT_FALSE(p.directory.WyxProgramAtLine(name, 50, ""));
    EXPECT_EQ(p.directory.GetWyxProgramName(2), "Prog");
    EXPECT_EQ(p.directory.GetSourceName(1), "/p/inc.s");
    EXPECT_EQ(p.directory.GetSourceName(9), "");
}

TEST(ProgramSymbolDirectory, ModulesAndEmptyReferences) {
    ProgramSymbolDirectory directory;
    EXPECT_FALSE(directory.AddModule("", 0, 0, false, false, "", -1, -1));
    ProgramModuleRef none;
    EXPECT_FALSE(none.AddListedLine(true, 1, 1));
    EXPECT_FALSE(none.AddAddressLine(true, 1, 1));
    EXPECT_FALSE(none.SetLineAddress(1, 1));
    EXPECT_FALSE(none.AddSymbol("A", 1, 0, 0));
    EXPECT_FALSE(none.SetWyxImage(1, 1));

    ProgramModuleRef first = directory.AddModule("a.s", 0, 0, false, false, "", -1, -1);
    ProgramModuleRef second = directory.AddModule("b.s", 0, 0, false, false, "", -1, -1);
    EXPECT_FALSE(first.AddSymbol("", 1, 0, 0));
    EXPECT_EQ(directory.NextModule(first).Module(), second.Module());
    EXPECT_FALSE(directory.NextModule(second));
    EXPECT_EQ(directory.GetModuleCount(), 2);
    directory.Clear();
    EXPECT_FALSE(directory.HasModules());
    EXPECT_EQ(directory.Generation(), 1u);
}

// A module reads back what it was added with, whether it has only those (a Kyv file's module)
// or symbols, code without a listing line and a Wyx image too.
TEST(ProgramSymbolDirectory, ModulesKeepWhatTheyWereAddedWith) {
    struct Added {
        int32_t reservedWord;
        const char* program;
        int32_t imageAddress;
        int32_t imageSize;
    };
    const Added cases[] = {{0, "", -1, -1}, {0, "", -1, 0}, {7, "", -1, -1}, {0, "Prog", 0x100, 0x20}, {0, "", 0, -1}};
    for (bool more : {false, true}) {
        ProgramSymbolDirectory directory;
        for (const Added& c : cases) {
            ProgramModuleRef ref = directory.AddModule("/p/a.s", 0, c.reservedWord, false, c.program[0] != 0, c.program,
                                                       c.imageAddress, c.imageSize);
            if (more) {
                ASSERT_TRUE(ref.AddSymbol("S", 1, 0, 0));
                ASSERT_TRUE(ref.AddAddressLine(true, 0x30, 9));
            }
            const ProgramModule& module = *ref.Module();
            const std::string where =
                std::string(c.program) + " " + std::to_string(c.imageSize) + (more ? " more" : "");
            EXPECT_EQ(module.ReservedWord(), c.reservedWord) << where;
            EXPECT_EQ(module.WyxProgramName(), c.program) << where;
            EXPECT_EQ(module.WyxImageAddress(), c.imageAddress) << where;
            EXPECT_EQ(module.WyxImageSize(), c.imageSize) << where;
            EXPECT_EQ(module.Symbols().size(), more ? 1u : 0u) << where;
            EXPECT_EQ(module.UnlistedLines().Count(), more ? 1u : 0u) << where;
        }
        ASSERT_TRUE(directory.ModuleAt(0).SetWyxImage(0x40, 0x10));
        EXPECT_EQ(directory.ModuleAt(0).Module()->WyxImageAddress(), 0x40);
        EXPECT_EQ(directory.ModuleAt(0).Module()->WyxImageSize(), 0x10);
        EXPECT_EQ(directory.ModuleAt(0).Module()->WyxProgramName(), "");
    }
}

// A program that includes a file thousands of times has thousands of modules: each keeps its
// lines past the first and the largest block of modules, and its address while it holds more
// than listed lines (a symbol), as do the windows on the lines of those that do not; a cleared
// directory fills again from the start.
TEST(ProgramSymbolDirectory, ManyModulesKeepTheirPlaceAndLines) {
    for (bool symbols : {true, false}) {
        ProgramSymbolDirectory directory;
        constexpr int32_t Modules = 2 * static_cast<int32_t>(ProgramSymbolDirectory::LargestModuleBlock) + 3;
        std::vector<const ProgramModule*> added;
        for (int32_t i = 0; i < Modules; ++i) {
            ProgramModuleRef module =
                directory.AddModule(i % 2 == 0 ? "/p/main.s" : "/p/inc.s", i, 0, false, false, "", -1, -1);
            ASSERT_TRUE(module.AddListedLine(true, i, 0x100 + i));
            if (symbols) {
                ASSERT_TRUE(module.AddSymbol("S", i, 0, 0));
            }
            EXPECT_EQ(module.Index(), i);
            added.push_back(module.Module());
        }
        ASSERT_EQ(directory.GetModuleCount(), Modules);
        // Without symbols, a body for each file's first module, one for the windows of the
        // rest of each file, and the last module's.
        EXPECT_EQ(directory.GetBodyCount(), symbols ? Modules : 5);
        for (int32_t i = 0; i < Modules; ++i) {
            const ProgramModuleRef module = directory.ModuleAt(i);
            if (symbols) {
                EXPECT_EQ(module.Module(), added[static_cast<size_t>(i)]) << i;
            }
            EXPECT_EQ(module.Module()->SourceName(), i % 2 == 0 ? "/p/main.s" : "/p/inc.s") << i;
            const ModuleListedLines listed = module.ListedLines();
            ASSERT_EQ(listed->Count(), 1u) << i;
            EXPECT_EQ(listed->At(1).firstKey, i) << i;
            EXPECT_EQ(listed->At(1).secondKey, 0x100 + i) << i;
        }
        EXPECT_EQ(directory.LineIndexOf("/p/inc.s", Modules - 2, true), Modules - 2);
        std::string source;
        int32_t line = 0;
        EXPECT_EQ(directory.FindSourceOfAddress(0x100 + Modules - 1, source, line, ""), Modules - 1);
        EXPECT_EQ(source, "/p/main.s");
        EXPECT_EQ(line, Modules - 1);
        directory.SourceLineAt(source, Modules - 3, line, true);
        EXPECT_EQ(source, "/p/main.s");
        EXPECT_EQ(line, Modules - 3);

        directory.Clear();
        EXPECT_EQ(directory.GetModuleCount(), 0);
        ProgramModuleRef again = directory.AddModule("/p/other.s", 0, 0, false, false, "", -1, -1);
        EXPECT_EQ(again.Index(), 0);
        EXPECT_TRUE(again.AddListedLine(true, 7, 0x20));
        EXPECT_EQ(directory.LineIndexOf("/p/other.s", 7, true), 0);
        EXPECT_EQ(directory.LineIndexOf("/p/main.s", 0, false), -1);
    }
}

// A guarded file included again and again lists the same lines, without code, each time: each
// of its modules answers for its own listing lines, also once one of them takes an address or a
// line of its own.
TEST(ProgramSymbolDirectory, ModulesListingTheSameLinesAnswerForTheirOwn) {
    ProgramSymbolDirectory directory;
    constexpr int32_t Includes = 4;
    constexpr int32_t HeaderLines = 3;
    std::vector<ProgramModuleRef> headers;
    int32_t index = 0;
    for (int32_t i = 0; i < Includes; ++i) {
        ProgramModuleRef main = directory.AddModule("/p/main.s", index++, 0, false, false, "", -1, -1);
        ASSERT_TRUE(main.AddListedLine(true, i + 1, -1));
        ProgramModuleRef header = directory.AddModule("/p/inc.s", index, 0, false, false, "", -1, -1);
        for (int32_t line = 1; line <= HeaderLines; ++line)
            ASSERT_TRUE(header.AddListedLine(true, line, -1));
        index += HeaderLines;
        headers.push_back(header);
    }
    ProgramModuleRef end = directory.AddModule("/p/main.s", index, 0, false, false, "", -1, -1);
    ASSERT_TRUE(end.AddListedLine(true, Includes + 1, 0x10));
    const auto headerLine = [&](int32_t include, int32_t line) { return include * (1 + HeaderLines) + line; };

    std::string name;
    int32_t line = 0;
    for (int32_t i = 0; i < Includes; ++i) {
        for (int32_t l = 1; l <= HeaderLines; ++l) {
            directory.SourceLineAt(name, headerLine(i, l), line, false);
            EXPECT_EQ(name, "/p/inc.s") << i << " " << l;
            EXPECT_EQ(line, l) << i << " " << l;
        }
        directory.SourceLineAt(name, headerLine(i, 0), line, false);
        EXPECT_EQ(name, "/p/main.s") << i;
        EXPECT_EQ(line, i + 1) << i;
    }
    EXPECT_EQ(directory.LineIndexOf("/p/inc.s", 2, false), headerLine(Includes - 1, 2));
    EXPECT_EQ(directory.LineIndexOf("/p/inc.s", 2, true), -1);

    ASSERT_TRUE(headers[2].SetLineAddress(2, 0x40));
    EXPECT_EQ(directory.FindSourceOfAddress(0x40, name, line, ""), headerLine(2, 2));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(directory.LineIndexOf("/p/inc.s", 2, true), headerLine(2, 2));
    bool wyx = true;
    for (int32_t i = 0; i < Includes; ++i) {
        int32_t at = headerLine(i, 2);
        EXPECT_EQ(directory.AddressAtLine(at, wyx), i == 2 ? 0x40 : -1) << i;
    }

    ASSERT_TRUE(headers[1].AddListedLine(true, HeaderLines + 1, 0x50));
    for (int32_t i = 0; i < Includes; ++i) {
        const ModuleListedLines listed = headers[static_cast<size_t>(i)].ListedLines();
        const ModuleLineTable& table = *listed;
        ASSERT_EQ(table.Count(), static_cast<uint32_t>(i == 1 ? HeaderLines + 1 : HeaderLines)) << i;
        for (uint32_t l = 1; l <= table.Count(); ++l) {
            EXPECT_EQ(table.At(l).firstKey, static_cast<int32_t>(l)) << i;
            const int32_t address = i == 2 && l == 2 ? 0x40 : i == 1 && l == HeaderLines + 1 ? 0x50 : -1;
            EXPECT_EQ(table.At(l).secondKey, address) << i << " " << l;
        }
    }
    EXPECT_EQ(end.ListedLines()->At(1).secondKey, 0x10);
}

} // namespace
} // namespace qor
