/*
 * Runs short Kyv sources through the assembler and checks which lines its conditional and loop
 * statements let through. Whether a branch was assembled is read from its effects: a symbol
 * defined by an EQU inside it has a value only if the branch was taken, and the expanded source
 * normally shows skipped lines as comments. Errors are checked by counting the diagnostics that
 * hold a given text.
 */
#include "asm/HeadlessBuildEnvironment.h"
#include "support/KyvAssembly.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

struct ShownLine {
    std::string text;
    bool conditional;
};

std::vector<ShownLine> ShownLines(const KyvAssembly& run) {
    std::vector<ShownLine> shown;
    for (const AsmSourceLine& line : run.expanded)
        shown.push_back({line.text, line.conditional});
    return shown;
}

// X is 2, so $IF X==1 fails and $ELSIF X==2 opens the branch that is taken. The $IF line stays as
// written and unflagged, while $ELSIF, $ELSE and $ENDIF are commented out and flagged, even the
// one whose branch is taken.
TEST(Asm16Conditional, TakenBranchStaysOthersBecomeComments) {
    const KyvAssembly run = AssembleKyvFile(KyvAssemblyOptions("conditional.asm").InFixtures("pre"));
    const std::vector<ShownLine> lines = ShownLines(run);
    // The loop below indexes eight lines without a check of its own, so a shorter result has to
    // end the test here.
    ASSERT_GE(lines.size(), 8u);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"X\tEQU 2", false},  {"$IF X==1", false}, {";\tNOP", true}, {";$ELSIF X==2", true},
        {"\tLI R0,1", false}, {";$ELSE", true},    {";\tRET", true}, {";$ENDIF", true}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].first) << i;
        EXPECT_EQ(lines[i].conditional, expected[i].second) << i;
    }
    // Lines of the block keep their numbers in the file.
    EXPECT_EQ(run.expanded[4].fileLine, 5);
}

// Comparing bare words with = or != is an error, yet the branch is still taken, so those cases
// expect both a message and HIT.
TEST(Asm16Conditional, ConditionForms) {
    struct Case {
        std::vector<const char*> lines;
        bool taken;
        const char* message; // expected error, or null
    } cases[] = {
        {{"$IF 'ab'='ab'"}, true, nullptr},
        {{"$IF 'ab'='ac'"}, false, nullptr},
        {{"$IF abc=abc"}, true, "$IF: expression does not resolve to value"},
        {{"$IF abc!=abd"}, true, "$IF: expression does not resolve to value"},
        {{"$IF abc"}, true, "$IF: cannot evaluate expr"},
        {{"$IFDEF LATER"}, false, nullptr},
        {{"$IFNDEF LATER"}, true, nullptr},
        {{"EARLY\tEQU 1", "$IFDEF EARLY"}, true, nullptr},
        {{"%V\tIS 1", "$IFDEF %V"}, true, nullptr},
        {{"$IF 0", "$ELSIF 1"}, true, nullptr},
        {{"$IF 1", "$ELSIF 1"}, false, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> source(c.lines.begin(), c.lines.end());
        // HIT lands in the branch the case opened last: with $IF 1 then $ELSIF 1 it must stay
        // undefined, because a branch was already taken. LATER is defined after the block, which
        // is why $IFDEF LATER is false.
        source.insert(source.end(), {"HIT\tEQU 1", "$ENDIF", "LATER\tEQU 2"});
        const KyvAssembly run = AssembleKyv(source, KyvAssemblyOptions("prog.asm").InFixtures("pre").WithoutEnd());
        // An undefined HIT is std::nullopt, which compares unequal to 1, so a skipped branch
        // yields false here.
        EXPECT_EQ(run.Symbol("HIT") == 1, c.taken) << c.lines.back();
        if (c.message)
            EXPECT_EQ(run.Count(c.message), 1) << c.lines.back();
        else
            EXPECT_EQ(run.Count("!E"), 0) << c.lines.back() << "\n" << run.AllDiagnostics();
    }
}

// The inner $IF 1 lies in a skipped branch, so A stays undefined although its own condition holds,
// and its $ENDIF closes only the inner block. The outer $ELSE is then taken, which defines B but
// not C.
TEST(Asm16Conditional, ElseBranchesAndNesting) {
    const KyvAssembly run = AssembleKyv({"$IF 0", "$IF 1", "A\tEQU 1", "$ENDIF", "$ELSE", "$IF 1", "B\tEQU 1", "$ELSE",
                                         "C\tEQU 1", "$ENDIF", "$ELSE", "D\tEQU 1", "$ELSIF 1", "$ENDIF"},
                                        KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(run.Symbol("A"), std::nullopt);
    EXPECT_EQ(run.Symbol("B"), 1);
    EXPECT_EQ(run.Symbol("C"), std::nullopt);
    // A second $ELSE takes its lines only when nothing was taken yet.
    EXPECT_EQ(run.Symbol("D"), std::nullopt);
    EXPECT_EQ(run.Count("$elsif after $else: ignored"), 1);
}

// The skipped NOP disappears instead of staying as a comment, but the $ELSE and $ENDIF lines are
// still shown.
TEST(Asm16Conditional, NoListIfDropsLinesNotTaken) {
    const KyvAssembly run = AssembleKyv({"$NOLIST IF", "$IF 0", "\tNOP", "$ELSE", "\tRET", "$ENDIF"},
                                        KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    const std::vector<std::string> texts = run.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ";\tNOP"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ";$ELSE"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ";$ENDIF"), 1);
}

TEST(Asm16Conditional, MissingEndif) {
    const KyvAssembly run = AssembleKyv({"$IF 1", "A\tEQU 1"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(run.Count("$if/ifdef/ifndef, no matching $endif"), 1);
    EXPECT_EQ(run.Symbol("A"), 1);
}

// The expanded source holds one copy of the body and of the $LOOP line per pass. CNT ends at 3,
// the first value for which CNT<3 fails.
TEST(Asm16Loop, SetCounterRepeatsThreeTimes) {
    const KyvAssembly run = AssembleKyvFile(KyvAssemblyOptions("loop.asm").InFixtures("pre"));
    const std::vector<std::string> texts = run.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "\tNOP"), 3);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "$LOOP CNT<3"), 3);
    EXPECT_EQ(run.Symbol("CNT"), 3);
    // NOP is no Kyv mnemonic: pass 2 reports each copy.
    EXPECT_EQ(run.Count("!E"), run.Count("Phase error") + run.Count("NOP: Unknown statement"));
}

TEST(Asm16Loop, EndlessLoopStopsAtTheLimit) {
    const KyvAssembly run = AssembleKyvFile(KyvAssemblyOptions("loop_endless.asm").InFixtures("pre"));
    const std::vector<std::string> texts = run.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "\tNOP"), 1000);
    EXPECT_EQ(run.Count("MACRO: maximum loop iterations reached (1000)"), 1);
    EXPECT_EQ(run.Count("MACRO: $DO, no matching $LOOP"), 1);
}

TEST(Asm16Loop, LoopErrors) {
    const KyvAssembly stray = AssembleKyv({"$LOOP 1"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(stray.Count("MACRO: no matching $DO for $LOOP"), 1);

    // A $LOOP inside an $IF block does not pair with a $DO outside it, so each end is reported as
    // unmatched.
    const KyvAssembly split =
        AssembleKyv({"$DO", "$IF 1", "$LOOP 0", "$ENDIF"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(split.Count("MACRO: no matching $DO for $LOOP"), 1);
    EXPECT_EQ(split.Count("MACRO: $DO, no matching $LOOP"), 1);

    // The 101st $DO exceeds the nesting limit of 100 and is not kept as an open loop: the 100
    // $LOOP lines close all the others, leaving none unmatched.
    std::vector<std::string> deep(101, "$DO");
    deep.insert(deep.end(), 100, "$LOOP 0");
    const KyvAssembly nested = AssembleKyv(deep, KyvAssemblyOptions("prog.asm").InFixtures("pre").WithoutEnd());
    EXPECT_EQ(nested.Count("MACRO: maximum nested $LOOP reached (100)"), 1);
    EXPECT_EQ(nested.Count("MACRO: $DO, no matching $LOOP"), 0);

    const KyvAssembly text = AssembleKyv({"$DO", "$LOOP abc"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(text.Count("$LOOP: cannot evaluate expr"), 1);
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

// The environment is created here and handed to the run so that its aesKey can be examined
// afterwards.
TEST(Asm16Conditional, KeyOfABranchNotTakenStaysOut) {
    HeadlessBuildEnvironment env;
    const KyvAssembly run = AssembleKyv({"$IF 0", "$AESKEY 0x0123_4567_89AB_CDEF_0123_4567_89AB_CDEF", "$ENDIF"},
                                        KyvAssemblyOptions("prog.asm").InFixtures("pre").Using(env));
    EXPECT_NE(run.LineWithText(";$AESKEY"), nullptr) << ::testing::PrintToString(run.Texts());
    EXPECT_TRUE(env.aesKey.IsHidden());
}

} // namespace
} // namespace qor::test
