// The Wyx symbol table on its own: the link that evaluates and takes the reports, the including
// program's symbols and the instruction index are all it needs, so no assembler is built.
#include "asm/wyx/front/WyxSymbolTable.h"

#include "asm/base/SymbolRecord.h"
#include "asm/wyx/front/WyxInstructionIndex.h"
#include "support/WyxFrontRig.h"
#include "support/WyxNoIncluder.h"
#include "support/WyxSymbolTableLink.h"
#include "test_wyx_link.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace qor {
namespace {

// Wires a symbol table to its helpers without an assembler. The table is declared last because
// members are built in order of declaration and it is handed the other three. The link also needs
// the table, so that pointer is set in the constructor body, once both exist. It points into the
// bench itself, so a bench must not be copied or moved.
struct WyxSymbolBench {
    WyxSymbolBench() {
        instructions.LoadInstructionTable(0x1000);
        link.table = &table;
        table.Clear();
    }

    WyxSymbolTableLink link;
    WyxNoIncluder includer;
    WyxInstructionIndex instructions;
    WyxSymbolTable table{link, link, includer, instructions};
};

TEST(WyxSymbolTable, AColonNameIsTheIncludingProgramsSymbol) {
    WyxSymbolBench bench;
    // The entry pairs a value with a flags word, and Lookup hands that word on as the relocation
    // class.
    bench.includer.symbols["K"] = {0x140, 0x80030000u};
    WyxValue value;
    ASSERT_TRUE(bench.table.Lookup(WyxSourceLocation{}, ":K", value));
    EXPECT_EQ(value.value.IntValue(), 0x140);
    EXPECT_EQ(static_cast<uint32_t>(value.relocationClass), 0x80030000u);
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, ":MISSING", value));
    // The program's own names are a table of their own.
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "K", value));
}

TEST(WyxSymbolTable, AnEquOfUnknownNamesIsEvaluatedAtItsFirstLookUp) {
    WyxSymbolBench bench;
    ASSERT_TRUE(bench.table.DefineFromExpression(WyxSourceLocation{}, "A", "B+1", false));
    WyxValue value;
    // Defining A succeeded although B is unknown; the gap shows at the look-up, which fails but
    // keeps the text "B+1" for the next try.
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "A", value));
    ASSERT_TRUE(bench.table.Define(WyxSourceLocation{}, "B", 4, 0));
    ASSERT_TRUE(bench.table.Lookup(WyxSourceLocation{}, "A", value));
    EXPECT_EQ(value.value.IntValue(), 5);
    // The failed look-up made no report either: an undefined name is told by the result alone, and
    // reporting is left to the caller.
    EXPECT_TRUE(bench.link.errors.empty());
}

TEST(WyxSymbolTable, ACircularEquStaysUndefinedInsteadOfRecursing) {
    WyxSymbolBench bench;
    ASSERT_TRUE(bench.table.DefineFromExpression(WyxSourceLocation{}, "A", "B", false));
    ASSERT_TRUE(bench.table.DefineFromExpression(WyxSourceLocation{}, "B", "A", false));
    WyxValue value;
    // Evaluating A asks for B, which asks for A again. The look-up has to notice that A is already
    // being evaluated and fail, or it would never return.
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "A", value));
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "B", value));
    // Still pending: defining nothing new, a second look-up answers the same.
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "A", value));
}

TEST(WyxSymbolTable, ANameItRefusesIsReportedThroughTheLink) {
    WyxSymbolBench bench;
    // TAKEN has to exist before the loop, since its refusal depends on the table and not on how
    // the name is spelt.
    ASSERT_TRUE(bench.table.Define(WyxSourceLocation{}, "TAKEN", 1, 0));
    const std::pair<const char*, const char*> refused[] = {
        {"iret", "iret: reserved keyword"},          {"X2", "X2: reserved keyword"},
        {"A:B", "A:B: Invalid symbol syntax"},       {"1AB", "1AB: Invalid symbol syntax"},
        {"A-B", "A-B: Illegal character in symbol"}, {"TAKEN", "TAKEN: Symbol already defined"},
    };
    for (const auto& [name, message] : refused) {
        // Errors pile up in the link, so they are cleared for each name to compare exactly one
        // message.
        bench.link.errors.clear();
        EXPECT_FALSE(bench.table.ValidateNewSymbol(WyxSourceLocation{}, name, false)) << name;
        EXPECT_EQ(bench.link.errors, std::vector<std::string>{message}) << name;
    }
    // The last argument tells that the name may be redefined, which lifts the refusal of a name
    // already present.
    EXPECT_TRUE(bench.table.ValidateNewSymbol(WyxSourceLocation{}, "TAKEN", true));
    EXPECT_TRUE(bench.table.ValidateNewSymbol(WyxSourceLocation{}, "_FREE", false));
}

// One name offered as a new symbol, with the ending of the report it should cause; the file, line
// and name come before that ending in the message.
struct NameCase {
    const char* name;
    bool redefinable;
    const char* error; // empty: accepted
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class WyxSymbolNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(WyxSymbolNames, Validation) {
    const NameCase& c = GetParam();
    WyxFrontRig rig;
    // One line is loaded so that Here() has a statement to name, which is where the (1) in the
    // expected message comes from.
    rig.Load({" IRET"});
    ASSERT_TRUE(rig.symbols.Define(rig.lines.Here(), "TAKEN", 1, 0));
    const bool accepted = rig.symbols.ValidateNewSymbol(rig.lines.Here(), c.name, c.redefinable);
    EXPECT_EQ(accepted, c.error[0] == '\0');
    if (!accepted) {
        // Stops the test before the index below could reach into an empty list.
        ASSERT_EQ(rig.Messages().size(), 1u);
        // The message shows the name decoded (an operator byte as its operator).
        const std::string message = rig.Messages()[0];
        // rfind with position 0 tries the start of the text alone, so this is a prefix check.
        EXPECT_EQ(message.rfind("!E /work/src/prog.wyx(1): ", 0), 0u) << Printable(message);
        EXPECT_TRUE(message.ends_with(c.error)) << Printable(message);
    }
}

// Names shaped like registers are not all reserved: R1 and X1 are free, but R0 and X6 are not. A
// colon is refused anywhere in a new name, even in front, where a look-up would accept it. The
// literal with \xC3 is split because the B would otherwise join the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, WyxSymbolNames,
    ::testing::Values(NameCase{"R1", false, ""}, NameCase{"X1", false, ""}, NameCase{"_a.b$2", false, ""},
                      NameCase{"R0", false, ": reserved keyword"}, NameCase{"X6", false, ": reserved keyword"},
                      NameCase{"iret", false, ": reserved keyword"}, NameCase{"LI", false, ": reserved keyword"},
                      NameCase{"A:B", false, ": Invalid symbol syntax"},
                      NameCase{":K", false, ": Invalid symbol syntax"},
                      NameCase{"1AB", false, ": Invalid symbol syntax"},
                      NameCase{"A-B", false, ": Illegal character in symbol"},
                      NameCase{"A\xC3"
                               "B",
                               false, ": Illegal character in symbol"},
                      NameCase{"TAKEN", false, ": Symbol already defined"}, NameCase{"TAKEN", true, ""}));

TEST(WyxSymbolTable, KyvSymbolsAreReachedWithAColon) {
    WyxFrontRig rig;
    // The area number 3 is shifted into its own field between the flag bits; the whole word must
    // come back unchanged as the class.
    const uint32_t flags = SymbolFlag::AreaRelative | (3u << SymbolFlag::AreaIndexShift) | SymbolFlag::Code;
    rig.includer.symbols["K"] = {0x140, flags};
    rig.Load({" IRET"});

    WyxValue k;
    ASSERT_TRUE(rig.LookupSymbol(rig.lines.Here(), ":K", k));
    EXPECT_EQ(k.value.IntValue(), 0x140);
    EXPECT_FALSE(k.value.IsFloat());
    // The class is a signed field, so it is cast back before being compared with the unsigned
    // flags.
    EXPECT_EQ(static_cast<uint32_t>(k.relocationClass), flags);
    EXPECT_FALSE(rig.LookupSymbol(rig.lines.Here(), ":MISSING", k));
    EXPECT_FALSE(rig.LookupSymbol(rig.lines.Here(), "", k));
}

TEST(WyxSymbolTable, DeferredDefinitionsAreEvaluatedOnLookup) {
    WyxFrontRig rig;
    rig.Load({" IRET"});
    const WyxSourceLocation here = rig.lines.Here();

    ASSERT_TRUE(rig.symbols.DefineFromExpression(here, "A", "B+1", false));
    WyxValue a;
    EXPECT_FALSE(rig.LookupSymbol(here, "A", a));
    ASSERT_TRUE(rig.symbols.DefineFromExpression(here, "B", "41", false));
    // B is itself held as text, so looking up A evaluates B to 41 first and then adds 1.
    ASSERT_TRUE(rig.LookupSymbol(here, "A", a));
    EXPECT_EQ(a.value.IntValue(), 42);

    // A circle stays undefined and keeps its texts, without recursing.
    ASSERT_TRUE(rig.symbols.DefineFromExpression(here, "P", "Q", false));
    ASSERT_TRUE(rig.symbols.DefineFromExpression(here, "Q", "P", false));
    WyxValue p;
    EXPECT_FALSE(rig.LookupSymbol(here, "P", p));
    // The second look-up shows that the first one left no mark behind that would change the
    // answer.
    EXPECT_FALSE(rig.LookupSymbol(here, "P", p));

    // A redefinable name takes a new value; a fixed one is refused.
    ASSERT_TRUE(rig.symbols.DefineFromExpression(here, "VAL", "0.5", true));
    ASSERT_TRUE(rig.symbols.DefineFromExpression(here, "VAL", "2", true));
    WyxValue s;
    ASSERT_TRUE(rig.LookupSymbol(here, "VAL", s));
    EXPECT_EQ(s.value.IntValue(), 2);
    EXPECT_FALSE(rig.symbols.DefineFromExpression(here, "B", "7", false));
    // The single error belongs to the refused B. As the count covers the whole test, the failed
    // look-ups of A and P have added none.
    EXPECT_EQ(rig.diagnostics.ErrorCount(), 1);
}

} // namespace
} // namespace qor
