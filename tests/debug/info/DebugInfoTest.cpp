// The debug-information database filled the way the debug-file reader fills it, and the
// look-ups that run control, the views and the expression evaluator make.
#include "debug/info/DebugInfo.h"
#include "debug/info/DebugInfoDump.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

using Kind = DebugInfo::SymbolKind;

class DebugInfoDb : public ::testing::Test {
protected:
    // The internal-RAM flag the parser reports is dropped here; AddGlobal takes that property as
    // its own argument. The node belongs to info, so the pointer is good only until info.Clear().
    DebugInfo::BaseType* Type(const char* typeText) {
        bool iram = false;
        return info.ParseTypeSpec(iram, typeText, false);
    }

    // main.c: globals counter, value, XDATAPAGE (const short), notype (no type); main at lines
    // 10-20 (1-based) with local value, static counter and register variable r; helper at
    // lines 30-31 with local total; a Wyx program ALGO in algo.wyx with local Gain.
    void Fill() {
        // The raw name decodes to c:\src\main.c, the form the look-ups use. Gtest's ASSERT macros
        // return from the enclosing function, so Fill has to be void, and a failure here leaves
        // Fill early.
        ASSERT_TRUE(info.SelectFile("c*|src|main.c"));
        info.AddGlobal("counter", 0x100, Type("I"), false, true);
        info.AddGlobal("value", 0x102, Type("L"), false, true);
        // The const type is what makes this global resolve as Kind::Constant instead of
        // Kind::Memory; the code "kS" is const over short.
        info.AddGlobal("XDATAPAGE", 0x12, Type("kS"), false, true);
        info.AddGlobal("notype", 0x104, nullptr, false, true);
        // The fourth argument places the global in internal RAM, which ResolveSymbol reports as
        // Kind::InternalRam.
        info.AddGlobal("fast", 0x20, Type("C"), true, true);

        DebugInfo::Function* main = info.AddFunction("main", 0x200, Type("fI"));
        ASSERT_NE(main, nullptr);
        // The third argument separates the two sorts of local: true gives Kind::Local with a frame
        // or register value, false gives a static, whose value is a memory address.
        EXPECT_TRUE(info.AddLocal(*main, "value", true, -2, Type("I"), false));
        EXPECT_TRUE(info.AddLocal(*main, "counter", false, 0x110, Type("I"), false));
        // The leading '%' marks a register variable and is not part of the stored name, so the
        // look-up below asks for "r".
        EXPECT_TRUE(info.AddLocal(*main, "%r", true, 3, Type("I"), false));
        info.AddLine(0x200, 10);
        info.AddLine(0x210, 20);
        // The end address is kept apart from the line addresses: main ends at 0x21F, while its
        // highAddress stays at the last line's 0x210.
        info.EndFunction(0x21F);

        // The text after '@' is split off as the qualifier, so this function is found as "helper".
        DebugInfo::Function* helper = info.AddFunction("helper@main.c", 0x300, Type("fV"));
        ASSERT_NE(helper, nullptr);
        EXPECT_TRUE(info.AddLocal(*helper, "total", true, -1, Type("I"), false));
        info.AddLine(0x300, 30);
        info.AddLine(0x304, 31);
        info.EndFunction(0x30F);

        ASSERT_TRUE(info.SelectFile("c*|src|algo.wyx"));
        DebugInfo::Function* algo = info.AddWyxProgram("ALGO", 0x400, nullptr, false);
        ASSERT_NE(algo, nullptr);
        EXPECT_TRUE(info.AddLocal(*algo, "Gain", true, 5, Type("s"), false));
        info.AddLine(0x400, 1);
        info.EndFunction(0x40F);
    }

    DebugInfo info;
};

// Runs one table through ResolveSymbol. File and line choose the enclosing function, whose locals
// are tried before the globals; an empty file name leaves only globals, and name@function reaches
// a function's statics without any position. Lines are 0-based: main covers 9 to 19 and helper 29
// to 30, so 12 is in main, 25 in neither and 30 in helper.
TEST_F(DebugInfoDb, ResolveSymbolCases) {
    Fill();
    const std::string mainC = "c:\\src\\main.c";
    struct Case {
        std::string file;
        int32_t line;
        const char* text;
        bool found;
        Kind kind;
        int32_t value;
        bool global;
    };
    const Case cases[] = {
        {"", 0, "counter@main", true, Kind::Memory, 0x110, false},
        {"", 0, "total@helper", false, Kind::Memory, 0, false}, // a local, not a static
        {"", 0, "counter@nowhere", false, Kind::Memory, 0, false},
        {mainC, 12, "value", true, Kind::Local, -2, false},    // the local shadows the global
        {mainC, 25, "value", true, Kind::Memory, 0x102, true}, // outside any function
        {"", 0, "value", true, Kind::Memory, 0x102, true},
        {mainC, 12, "counter", true, Kind::Memory, 0x110, false}, // main's static
        {mainC, 12, "r", true, Kind::Local, 3, false},
        {mainC, 12, "main", true, Kind::Function, 0x200, false},
        {mainC, 30, "total", true, Kind::Local, -1, false},
        {"", 0, "XDATAPAGE", true, Kind::Constant, 0x12, true},
        {"", 0, "fast", true, Kind::InternalRam, 0x20, true},
        {"", 0, "notype", false, Kind::Memory, 0x104, true},
        {"", 0, "missing", false, Kind::Memory, 0, false},
        {"C:\\SRC\\ALGO.WYX", 0, "gain", true, Kind::WyxLocal, 5, false},
        {"C:\\SRC\\ALGO.WYX", 0, "GAIN", true, Kind::WyxLocal, 5, false},
        {mainC, 12, "Value", false, Kind::Memory, 0, false}, // case-sensitive outside Wyx programs
        // A global by its assembler label, with the '_' the debug records leave out.
        {"", 0, "_value", true, Kind::Memory, 0x102, true},
        {mainC, 12, "_value", true, Kind::Memory, 0x102, true}, // the label is never the local
        {"", 0, "_", false, Kind::Memory, 0, false},
        {"", 0, "__value", false, Kind::Memory, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.file + ":" + std::to_string(c.line));
        // A new result for each row keeps the name test below meaningful, because nothing can be
        // left over from the row before.
        DebugInfo::SymbolLookupResult result;
        EXPECT_EQ(info.ResolveSymbol(result, c.file, c.line, c.text), c.found);
        // A failed look-up can still describe what it came upon, as for a global without a type.
        // The remaining fields are compared on failure only when a name was filled in.
        if (!c.found && result.name == nullptr)
            continue;
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.value, c.value);
        EXPECT_EQ(result.global, c.global);
    }
}

TEST_F(DebugInfoDb, ResolveStructureTag) {
    info.OpenTag("POINT", 2, false);
    info.CloseTag();
    DebugInfo::SymbolLookupResult result;
    ASSERT_TRUE(info.ResolveSymbol(result, "", 0, "POINT"));
    EXPECT_EQ(result.kind, Kind::StructureTag);
    EXPECT_EQ(result.tag, info.FindTag("POINT"));
    EXPECT_TRUE(result.global);
    result.Clear();
    EXPECT_EQ(result.tag, nullptr);
    EXPECT_EQ(result.name, nullptr);
}

TEST_F(DebugInfoDb, FunctionLookups) {
    Fill();
    DebugInfo::Function* main = info.FindFunction("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->lowLine, 9);
    EXPECT_EQ(main->highLine, 19);
    EXPECT_EQ(main->lowAddress, 0x200u);
    EXPECT_EQ(main->highAddress, 0x210u);
    EXPECT_EQ(main->end, 0x21Fu);
    EXPECT_EQ(info.FindFunction("helper")->qualifier, std::string("main.c"));
    EXPECT_EQ(info.FindFunctionAtLine("C:\\SRC\\MAIN.C", 30), info.FindFunction("helper"));
    EXPECT_EQ(info.FindFunctionAtLine("c:\\src\\main.c", 25), nullptr);
    // A function without lines does not claim line 0 of its file.
    ASSERT_TRUE(info.SelectFile("c*|src|main.c"));
    info.AddFunction("aaa_no_lines", 0x700, nullptr);
    info.EndFunction(0x700);
    EXPECT_EQ(info.FindFunctionAtLine("c:\\src\\main.c", 0), nullptr);
    // Wyx programs are found by FindModule without regard to case: the stored name is ALGO.
    EXPECT_EQ(info.FindModule("algo"), info.WyxPrograms().front().get());
    EXPECT_EQ(info.FindModule(""), nullptr);
    EXPECT_TRUE(info.FindFile("C:\\src\\ALGO.wyx")->holdsWyx);
    // A second function of the same name is refused with null, so callers must test the pointer
    // before adding locals.
    EXPECT_EQ(info.AddFunction("main", 0x500, nullptr), nullptr);
    // The duplicate test for Wyx programs ignores case. The last argument decides the outcome:
    // false refuses the existing name, true accepts it.
    EXPECT_EQ(info.AddWyxProgram("algo", 0x600, nullptr, false), nullptr);
    EXPECT_NE(info.AddWyxProgram("algo", 0x600, nullptr, true), nullptr);
}

// A plain name also finds a function whose name goes on with '$', but not any longer name:
// "mainly" does not answer to "main", nor does "main$1" to "mai". Once an exact "main" exists it
// wins, although it was added last.
TEST_F(DebugInfoDb, FindFunctionTakesDollarVariants) {
    ASSERT_TRUE(info.SelectFile("a|b.c"));
    info.AddFunction("main$1", 0x10, nullptr);
    info.AddFunction("mainly", 0x20, nullptr);
    EXPECT_EQ(info.FindFunction("main")->name, std::string("main$1"));
    info.AddFunction("main", 0x30, nullptr);
    EXPECT_EQ(info.FindFunction("main")->name, std::string("main"));
    EXPECT_EQ(info.FindFunction("mai"), nullptr);
}

TEST_F(DebugInfoDb, FindAddressNodeExactAndNeighbours) {
    ASSERT_TRUE(info.SelectFile("a|b.c"));
    for (uint32_t address : {0x100u, 0x110u, 0x120u, 0x130u, 0x140u})
        info.AddLine(address, static_cast<int32_t>(address - 0xF0));
    info.AddLine(0x120, 0x30); // the same address and line twice: both enter the tree

    ASSERT_NE(info.FindAddressNode(0x120, false), nullptr);
    EXPECT_EQ(info.FindAddressNode(0x120, false)->key.line, 0x2F);
    EXPECT_EQ(info.FindAddressNode(0x118, false), nullptr);
    struct Case {
        uint32_t address;
        uint32_t low;
        uint32_t high;
    };
    // 0x118 is 8 away from both 0x110 and 0x120, so either neighbour is accepted. Addresses beyond
    // the ends, 0x50 and 0x999, have one neighbour only, so low and high are equal there.
    for (const Case& c : {Case{0x118, 0x110, 0x120}, Case{0x50, 0x100, 0x100}, Case{0x999, 0x140, 0x140}}) {
        DebugInfo::AddressNode* node = info.FindAddressNode(c.address, true);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->key.address == c.low || node->key.address == c.high) << std::hex << node->key.address;
    }
    size_t count = 0;
    for (auto* node = info.AddressTree().First(); node != nullptr; node = dbginfo::AddressTree::Next(node))
        ++count;
    // Five addresses plus the repeated 0x120 make six nodes; a walk that skipped equal keys would
    // give five.
    EXPECT_EQ(count, 6u);
}

TEST_F(DebugInfoDb, LineInTwoScopesOfOneFile) {
    // main.c included from x.c inside a function gives main.c a second scope.
    ASSERT_TRUE(info.SelectFile("a|x.c"));
    DebugInfo::Function* f = info.AddFunction("f", 0x100, nullptr);
    ASSERT_NE(f, nullptr);
    info.AddLine(0x100, 1);
    // Switching files while f is open starts a scope enclosed by the one of x.c, and lines added
    // there still belong to f. Switching back to x.c returns to the enclosing scope instead of
    // opening another.
    ASSERT_TRUE(info.SwitchFile("a|main.c", false));
    DebugInfo::Scope* included = info.CurrentScope();
    info.AddLine(0x104, 5);
    ASSERT_TRUE(info.SwitchFile("a|x.c", false)); // back to the including scope
    EXPECT_EQ(info.CurrentScope(), included->enclosing);
    info.EndFunction(0x10F);
    ASSERT_TRUE(info.SelectFile("a|main.c"));
    info.AddLine(0x200, 5);

    DebugInfo::LineLookupResult lines;
    ASSERT_TRUE(info.CollectFileLine(lines, "a\\main.c", 4, false));
    ASSERT_EQ(lines.entries.size(), 2u);
    EXPECT_EQ(lines.entries[0].scope, included);
    EXPECT_EQ(lines.entries[0].line->key.address, 0x104u);
    EXPECT_EQ(lines.entries[0].line->value, f);
    EXPECT_EQ(lines.entries[1].line->key.address, 0x200u);
    EXPECT_EQ(info.LookupFileLine("A\\MAIN.C", 4, false), lines.entries[0].line);

    EXPECT_EQ(info.LookupFileLine("a\\main.c", 7, false), nullptr);
    EXPECT_NE(info.LookupFileLine("a\\main.c", 7, true), nullptr);
    // A failed collection must also empty the result, which still holds the two entries from the
    // call above.
    EXPECT_FALSE(info.CollectFileLine(lines, "a\\none.c", 4, true));
    EXPECT_TRUE(lines.entries.empty());
    EXPECT_EQ(info.FindFile("a\\main.c")->scopes.size(), 2u);
}

TEST_F(DebugInfoDb, ExactLineInALaterScopeWinsOverANeighbour) {
    // The first scope of main.c has line 1 only; the second has line 9.
    ASSERT_TRUE(info.SelectFile("a|main.c"));
    info.AddLine(0x100, 2);
    ASSERT_TRUE(info.SelectFile("a|x.c"));
    info.AddFunction("f", 0x200, nullptr);
    ASSERT_TRUE(info.SwitchFile("a|main.c", false));
    info.AddLine(0x204, 10);
    info.EndFunction(0x20F);

    DebugInfo::LineScope* node = info.LookupFileLine("a\\main.c", 9, true);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->key.address, 0x204u);
    DebugInfo::LineLookupResult lines;
    ASSERT_TRUE(info.CollectFileLine(lines, "a\\main.c", 9, true));
    ASSERT_EQ(lines.entries.size(), 1u);
    EXPECT_EQ(lines.entries[0].line->key.address, 0x204u);
    // Without an exact line anywhere, each scope gives its neighbour.
    ASSERT_TRUE(info.CollectFileLine(lines, "a\\main.c", 5, true));
    EXPECT_EQ(lines.entries.size(), 2u);
}

TEST_F(DebugInfoDb, FileNamesDecodedAndRefused) {
    // A bare name with no directory part is refused and no file is added, as the count after the
    // next call shows.
    EXPECT_FALSE(info.SelectFile("main.c"));
    // Decoding turns "c*" into "c:", '|' into a backslash and '?' into a space.
    ASSERT_TRUE(info.SelectFile("c*|my?dir|a.c"));
    EXPECT_EQ(info.Files().size(), 1u);
    EXPECT_EQ(info.Files()[0]->name, "c:\\my dir\\a.c");
    ASSERT_TRUE(info.SelectFile("c:\\my dir\\A.C")); // the decoded name, without case
    ASSERT_TRUE(info.SelectFile("C*|MY?DIR|A.C"));   // the raw name, without case
    EXPECT_EQ(info.Files().size(), 1u);
    ASSERT_TRUE(info.SelectFile("a|b.c"));
    EXPECT_EQ(info.Files()[0]->name, "a\\b.c"); // name order
}

// The first global of a name is kept and later equals are dropped. The last argument belongs to
// the stored global and says whether its name compares with case, so Foo blocks FOO while bar lets
// BAR in. Three remain in the order added: Foo 1, bar 3, BAR 4.
TEST_F(DebugInfoDb, GlobalsAreAddedOnce) {
    info.AddGlobal("Foo", 1, nullptr, false, false);
    info.AddGlobal("FOO", 2, nullptr, false, true); // Foo compares without case
    info.AddGlobal("bar", 3, nullptr, false, true);
    info.AddGlobal("BAR", 4, nullptr, false, true); // bar compares with case
    info.AddGlobal("bar", 5, nullptr, false, true);
    ASSERT_EQ(info.Globals().size(), 3u);
    EXPECT_EQ(info.Globals()[1].value, 3);
    EXPECT_EQ(info.Globals()[2].value, 4);
}

// Names holding an encoded annotation go to AnnotatedGlobals instead of Globals. An escape is '_'
// and exactly two hex digits, so "_2012" reads as a space followed by "12". The line is stored
// 0-based, and the quotes around the format are removed.
TEST_F(DebugInfoDb, AnnotatedTraceGlobalsDecoded) {
    // "*main.c 12 x 4 'val=%d'" and " a.c 3 my<31>var fmt text"
    info.AddGlobal("_2Amain_2Ec_2012_20x_204_20_27val_3D_25d_27", 0x300, Type("I"), false, true);
    info.AddGlobal("_20a_2Ec_203_20my_1Fvar_20fmt_20text", 0x310, Type("kpC"), false, true);
    info.AddGlobal("_2A_2", 0x320, nullptr, false, true); // a broken escape is kept as written
    EXPECT_TRUE(info.Globals().empty());
    ASSERT_EQ(info.AnnotatedGlobals().size(), 3u);

    const auto& full = info.AnnotatedGlobals()[0];
    EXPECT_EQ(full.fileName, "main.c");
    EXPECT_EQ(full.line, 11);
    EXPECT_EQ(full.text, "x");
    EXPECT_EQ(full.count, 4);
    EXPECT_EQ(full.format, "val=%d");
    EXPECT_EQ(full.address, 0x300);
    EXPECT_FALSE(full.shortForm);

    const auto& brief = info.AnnotatedGlobals()[1];
    EXPECT_EQ(brief.fileName, "a.c");
    EXPECT_EQ(brief.line, 2);
    // The escape _1F stands for a space inside the text; a real space, _20, would have ended the
    // field.
    EXPECT_EQ(brief.text, "my var");
    // The short form carries no count, and -1 records that.
    EXPECT_EQ(brief.count, -1);
    EXPECT_EQ(brief.format, "fmt text");
    EXPECT_TRUE(brief.shortForm);

    // "_2A" decodes to the leading '*', but "_2" lacks a second digit and stays as it is.
    EXPECT_EQ(info.AnnotatedGlobals()[2].fileName, "_2");
}

TEST_F(DebugInfoDb, ClearEmptiesEverything) {
    Fill();
    info.Clear();
    EXPECT_TRUE(info.Files().empty());
    EXPECT_TRUE(info.Functions().empty());
    EXPECT_TRUE(info.WyxPrograms().empty());
    EXPECT_TRUE(info.Globals().empty());
    EXPECT_EQ(info.AddressTree().Root(), nullptr);
    EXPECT_FALSE(info.WyxFlag());
    EXPECT_EQ(info.CurrentFunction(), nullptr);
    EXPECT_EQ(info.CurrentScope(), nullptr);
    DebugInfo::SymbolLookupResult result;
    EXPECT_FALSE(info.ResolveSymbol(result, "", 0, "counter"));
    // The second Fill would fail its own assertions if a function or program had survived Clear,
    // because AddFunction refuses a name it already has.
    Fill(); // and fills again
    EXPECT_TRUE(info.ResolveSymbol(result, "", 0, "counter"));
}

TEST_F(DebugInfoDb, DumpListsTheDatabase) {
    ASSERT_TRUE(info.SelectFile("a|m.c"));
    info.AddGlobal("g", 0x10, Type("pC"), false, true);
    DebugInfo::Function* f = info.AddFunction("f", 0x20, Type("fI"));
    info.AddLocal(*f, "%x", true, -1, Type("I"), false);
    info.AddLine(0x20, 3);
    info.EndFunction(0x2F);
    info.OpenTag("T", 1, false);
    info.AddMember("w_LE", 0, Type("L"));
    info.CloseTag();
    EXPECT_EQ(DumpDebugInfo(info),
              "file a\\m.c raw a|m.c\n"
              "  scope a\\m.c#0 in - owner -\n"
              "    line 2 at 20 in f\n"
              "function f base 0 start 20 end 2F addresses 20-20 lines 2-2 scope a\\m.c#0 type fS \"short(*)()\"\n"
              "  local x -1 register type S \"short\"\n"
              "global g 16 type pC \"char *\"\n"
              "tag T size 2\n"
              "  member w_LE 0 low-word-first type L \"long\"\n"
              "address 20 line 2 scope a\\m.c#0 in f\n");
}

} // namespace
} // namespace qor
