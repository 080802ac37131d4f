#include "test_preprocess_run.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

struct Shown {
    std::string text;
    bool conditional;
};

std::vector<Shown> ShownLines(const KyvRun& run) {
    std::vector<Shown> shown;
    for (const AsmSourceLine& line : run.a->ExpandedLines().Lines())
        shown.push_back({line.text, line.conditional});
    return shown;
}

TEST(Asm16Conditional, TakenBranchStaysOthersBecomeComments) {
    KyvRun run("conditional.asm");
    run.File();
    const std::vector<Shown> lines = ShownLines(run);
    ASSERT_GE(lines.size(), 8u);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"X\tEQU 2", false},  {"$IF X==1", false}, {";\tNOP", true}, {";$ELSIF X==2", true},
        {"\tLI R0,1", false}, {";$ELSE", true},    {";\tRET", true}, {";$ENDIF", true}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].first) << i;
        EXPECT_EQ(lines[i].conditional, expected[i].second) << i;
    }
    // Lines of the block keep their numbers in the file.
    EXPECT_EQ(run.a->ExpandedLines()[4].fileLine, 5);
}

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
        AsmSourcefile source;
        for (const char* line : c.lines)
            source.AddLine(line);
        source.AddLine("HIT\tEQU 1");
        source.AddLine("$ENDIF");
        source.AddLine("LATER\tEQU 2");
        KyvRun run("prog.asm");
        run.a->Build(source);
        EXPECT_EQ(run.Value("HIT") == 1, c.taken) << c.lines.back();
        if (c.message)
            EXPECT_EQ(run.Count(c.message), 1) << c.lines.back();
        else
            EXPECT_EQ(run.Count("!E"), 0) << c.lines.back() << "\n" << run.AllDiagnostics();
    }
}

TEST(Asm16Conditional, ElseBranchesAndNesting) {
    KyvRun run("prog.asm");
    run.Lines({"$IF 0", "$IF 1", "A\tEQU 1", "$ENDIF", "$ELSE", "$IF 1", "B\tEQU 1", "$ELSE", "C\tEQU 1", "$ENDIF",
               "$ELSE", "D\tEQU 1", "$ELSIF 1", "$ENDIF"});
    EXPECT_EQ(run.Value("A"), -999999);
    EXPECT_EQ(run.Value("B"), 1);
    EXPECT_EQ(run.Value("C"), -999999);
    // A second $ELSE takes its lines only when nothing was taken yet.
    EXPECT_EQ(run.Value("D"), -999999);
    EXPECT_EQ(run.Count("$elsif after $else: ignored"), 1);
}

TEST(Asm16Conditional, NoListIfDropsLinesNotTaken) {
    KyvRun run("prog.asm");
    run.Lines({"$NOLIST IF", "$IF 0", "\tNOP", "$ELSE", "\tRET", "$ENDIF"});
    const std::vector<std::string> texts = run.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ";\tNOP"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ";$ELSE"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ";$ENDIF"), 1);
}

TEST(Asm16Conditional, MissingEndif) {
    KyvRun run("prog.asm");
    run.Lines({"$IF 1", "A\tEQU 1"});
    EXPECT_EQ(run.Count("$if/ifdef/ifndef, no matching $endif"), 1);
    EXPECT_EQ(run.Value("A"), 1);
}

TEST(Asm16Loop, SetCounterRepeatsThreeTimes) {
    KyvRun run("loop.asm");
    run.File();
    const std::vector<std::string> texts = run.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "\tNOP"), 3);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "$LOOP CNT<3"), 3);
    EXPECT_EQ(run.Value("CNT"), 3);
    // NOP is no Kyv mnemonic: pass 2 reports each copy.
    EXPECT_EQ(run.Count("!E"), run.Count("Phase error") + run.Count("NOP: Unknown statement"));
}

TEST(Asm16Loop, EndlessLoopStopsAtTheLimit) {
    KyvRun run("loop_endless.asm");
    run.File();
    const std::vector<std::string> texts = run.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "\tNOP"), 1000);
    EXPECT_EQ(run.Count("MACRO: maximum loop iterations reached (1000)"), 1);
    EXPECT_EQ(run.Count("MACRO: $DO, no matching $LOOP"), 1);
}

TEST(Asm16Loop, LoopErrors) {
    KyvRun stray("prog.asm");
    stray.Lines({"$LOOP 1"});
    EXPECT_EQ(stray.Count("MACRO: no matching $DO for $LOOP"), 1);

    KyvRun split("prog.asm");
    split.Lines({"$DO", "$IF 1", "$LOOP 0", "$ENDIF"});
    EXPECT_EQ(split.Count("MACRO: no matching $DO for $LOOP"), 1);
    EXPECT_EQ(split.Count("MACRO: $DO, no matching $LOOP"), 1);

    AsmSourcefile deep;
    for (int i = 0; i < 101; ++i)
        deep.AddLine("$DO");
    for (int i = 0; i < 100; ++i)
        deep.AddLine("$LOOP 0");
    KyvRun nested("prog.asm");
    nested.a->Build(deep);
    EXPECT_EQ(nested.Count("MACRO: maximum nested $LOOP reached (100)"), 1);
    EXPECT_EQ(nested.Count("MACRO: $DO, no matching $LOOP"), 0);

    KyvRun text("prog.asm");
    text.Lines({"$DO", "$LOOP abc"});
    EXPECT_EQ(text.Count("$LOOP: cannot evaluate expr"), 1);
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(Asm16Conditional, KeyOfABranchNotTakenStaysOut) {
    KyvRun run("prog.asm");
    run.Lines({"$IF 0", "$AESKEY 0x0123_4567_89AB_CDEF_0123_4567_89AB_CDEF", "$ENDIF"});
    EXPECT_NE(run.LineWithText(";$AESKEY"), nullptr) << ::testing::PrintToString(run.Texts());
    EXPECT_TRUE(run.env.aesKey.IsHidden());
}

} // namespace
} // namespace qor::test
