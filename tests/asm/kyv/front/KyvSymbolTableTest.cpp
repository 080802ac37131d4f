// The Kyv symbol table on its own: a fake host takes its reports and evaluates, the keyword
// tables and the run state are plain objects, so no assembler is built.
#include "asm/kyv/front/KyvSymbolTable.h"

#include "support/FakeKyvSymbolHost.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "common/ChipClasses.h"
#include "common/UnknownValue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qor {
namespace {

// Joins a symbol table to the fake host and plain state objects it works on. The table is declared
// last because members are initialised in declaration order and it is built from the five before
// it.
struct KyvSymbolBench {
    KyvSymbolBench() {
        // The table already exists when these tables are loaded, so it has to see later changes to
        // keywords. The reserved keyword answer for LW rests on this loading.
        keywords.LoadDirectives(Asm16DirectiveTable());
        keywords.LoadInstructions(FindChipClass("QORB620")->classMask | 0x1000, Asm16InstructionTable());
        table.Clear();
    }

    FakeKyvSymbolHost host;
    KeywordTrie keywords;
    KyvChipState chip;
    KyvModuleSwitches switches;
    Asm16Options options;
    KyvSymbolTable table{host, keywords, chip, switches, options};
};

// OLD is the only name entered beforehand, and the redefinable argument decides whether meeting it
// again is an error. A colon gives syntax error [1]; a leading digit, a minus sign or an empty
// name gives [2]. The empty name leaves nothing before the colon of its message.
TEST(KyvSymbolTable, NewNamesAreCheckedAgainstTheSyntaxTheKeywordsAndTheTable) {
    struct Case {
        const char* name;
        bool redefinable;
        const char* error; // empty: accepted
    };
    const Case cases[] = {
        {"COUNT", false, ""},
        {"_x1", false, ""},
        {"OLD", false, "OLD: Symbol already defined"},
        {"OLD", true, ""},
        {"A:B", false, "A:B: Invalid symbol syntax[1]"},
        {"LW", false, "LW: reserved keyword"},
        {"1ST", false, "1ST: Invalid symbol syntax[2]"},
        {"A-B", false, "A-B: Invalid symbol syntax[2]"},
        {"", false, ": Invalid symbol syntax[2]"},
    };
    for (const Case& c : cases) {
        KyvSymbolBench bench;
        bench.table.DefineUnchecked("OLD", 1, SymbolFlag::Absolute);
        const bool accepted = bench.table.ValidateNewName(KyvSourceLocation{}, c.name, c.redefinable);
        EXPECT_EQ(accepted, std::string(c.error).empty()) << c.name;
        if (accepted) {
            EXPECT_TRUE(bench.host.errors.empty()) << c.name;
        } else {
            // Comparing the whole list also proves that a refused name is reported exactly once,
            // not by several checks in turn.
            EXPECT_EQ(bench.host.errors, std::vector<std::string>{c.error}) << c.name;
        }
    }
}

TEST(KyvSymbolTable, TheSpecialNamesAnswerFromTheRun) {
    KyvSymbolBench bench;
    uint32_t value = 0;
    uint32_t flags = 0;
    EXPECT_FALSE(bench.table.Lookup(KyvSourceLocation{}, "$", &value, &flags)) << "no '$' before the source is read";
    // EnterDollar hands back the record itself, so the value assigned here is what the next
    // look-up of '$' returns.
    bench.table.EnterDollar().value = AsmValue::FromInt(0x40);
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "$", &value, &flags));
    EXPECT_EQ(value, 0x40u);

    // Nothing in this test enters $CHECKSUM or PROG:ENTRY in the table, yet both are found. The
    // qualified form still fails when the part after the colon is unknown, as PROG:OTHER shows.
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "$CHECKSUM", &value, &flags));
    EXPECT_EQ(value, 0xBEEFu);
    EXPECT_EQ(flags, SymbolFlag::Absolute);

    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "PROG:ENTRY", &value, &flags));
    EXPECT_EQ(value, 0x123u);
    EXPECT_FALSE(bench.table.Lookup(KyvSourceLocation{}, "PROG:OTHER", &value, &flags));
}

// With false as last argument the text is only stored, so LATER may name LIMIT before LIMIT has a
// value. A failed look-up must keep the text: once LIMIT is 12, the same look-up succeeds and
// gives 12.
TEST(KyvSymbolTable, AnEquTextIsEvaluatedAtItsFirstUseAndASetTextAtOnce) {
    KyvSymbolBench bench;
    ASSERT_TRUE(bench.table.DefineFromText(KyvSourceLocation{}, "LATER", "LIMIT", false));
    EXPECT_EQ(bench.host.evaluations, 0);
    uint32_t value = 0;
    uint32_t flags = 0;
    EXPECT_FALSE(bench.table.Lookup(KyvSourceLocation{}, "LATER", &value, &flags)) << "LIMIT is not known yet";
    bench.host.values["LIMIT"] = 12;
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "LATER", &value, &flags));
    EXPECT_EQ(value, 12u);
    // Taken after the first success, so the check does not depend on how many evaluations the
    // failed look-up cost.
    const int evaluations = bench.host.evaluations;
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "LATER", &value, &flags));
    EXPECT_EQ(bench.host.evaluations, evaluations) << "evaluated once";

    // The last argument true also makes the name redefinable, which the flag check below confirms.
    ASSERT_TRUE(bench.table.DefineFromText(KyvSourceLocation{}, "NOW", "7", true));
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "NOW", &value, &flags));
    EXPECT_EQ(value, 7u);
    EXPECT_NE(flags & SymbolFlag::Redefinable, 0u);
}

// A name character on either side makes '$' part of a name, so "A$B" and "$A" are refused, while
// the operators in "$+2" and "4*$" delimit it.
TEST(KyvSymbolTable, OnlyADelimitedDollarIsTheLocationCounter) {
    struct Case {
        const char* text;
        bool dollar;
    };
    const Case cases[] = {{"$", true}, {"$+2", true}, {"4*$", true}, {"A$B", false}, {"$A", false}, {"COUNT", false}};
    for (const Case& c : cases) {
        KyvSymbolBench bench;
        uint32_t value = 0;
        uint32_t flags = 0;
        EXPECT_EQ(bench.table.EvaluateDollarReference(KyvSourceLocation{}, c.text, value, flags), c.dollar) << c.text;
        if (c.dollar) {
            // True only says that the text refers to '$'. When the evaluation fails the result is
            // still true and the value is UnknownValue, so a caller has to check the value as
            // well.
            EXPECT_EQ(value, UnknownValue) << c.text << ": the fake evaluates no '$'";
        }
    }
}

TEST(KyvSymbolTable, AReferencedExternalIsMarkedUnlessTheLookUpSaysNot) {
    KyvSymbolBench bench;
    bench.table.DefineUnchecked("EXT", 0, SymbolFlag::External);
    uint32_t flags = 0;
    // The last argument true suppresses the marking. This look-up must come first, since an
    // ordinary one would already have set Referenced on the record. The value pointer may be null
    // when only the flags are wanted.
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "EXT", nullptr, &flags, false, true));
    EXPECT_EQ(flags & SymbolFlag::Referenced, 0u);
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "EXT", nullptr, &flags));
    EXPECT_NE(flags & SymbolFlag::Referenced, 0u);
}

TEST(KyvSymbolTable, APredefinedNameIsFoundInAnyCaseOnlyWhenTheRunKeepsCase) {
    KyvSymbolBench bench;
    bench.table.DefinePredefined();
    // Entering the predefined names also passes these three externals to the host, in this order.
    EXPECT_EQ(bench.host.externals,
              (std::vector<std::string>{"CRTKYV$FATAL$", "CRTKYV$FATAL$Handler", "CRTKYV$FATAL$Message"}));
    uint32_t value = 0;
    uint32_t flags = 0;
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "R1", &value, &flags));
    EXPECT_EQ(value, 1u);
    EXPECT_FALSE(bench.table.Lookup(KyvSourceLocation{}, "r1", &value, &flags));
    // Switched after the table was built and effective at once, so the table reads the switch at
    // each look-up instead of keeping a copy. The same "r1" that failed above now finds R1.
    bench.switches.keepCase = true;
    ASSERT_TRUE(bench.table.Lookup(KyvSourceLocation{}, "r1", &value, &flags));
    EXPECT_EQ(value, 1u);
    // The Predefined bit is held back from the flags a look-up returns, so a caller cannot
    // recognise a predefined name by it.
    EXPECT_EQ(flags, SymbolFlag::PredefinedRegister & ~SymbolFlag::Predefined);
}

} // namespace
} // namespace qor
