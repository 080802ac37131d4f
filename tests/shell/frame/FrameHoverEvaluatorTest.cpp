// The frame's hover evaluation over a small debug database and a target whose memory the test
// fills: the debugger's types and values for a scalar, a pointer and what it addresses, a NULL
// pointer, a structure, a 20-element array and a character array, expressions that do not
// evaluate, and the run states in which the target may be read at all.
#include "shell/frame/FrameHoverEvaluator.h"

#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/target/CoreRegisters.h"
#include "debug/views/DebugBarIf.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qor {
namespace {

class FixedBar : public DebugBarIf {
public:
    int runState = 4;
    int RunState() const override { return runState; }
    int SelectedWyxCore() const override { return -1; }
    int WyxCoreState(int) const override { return 0; }
    std::string WyxCoreProgram(int) const override { return {}; }
    std::string SelectedWyxProgram() const override { return {}; }
    bool CheckUserAbort(bool) override { return false; }
    bool ResolveSourceLocation(const std::string&, int32_t, BreakpointLocation&) override { return false; }
};

class FrameHoverEvaluation : public ::testing::Test {
protected:
    FrameHoverEvaluation() {
        DebugInfo& info = build.Info();
        EXPECT_TRUE(info.SelectFile("c*|src|main.c"));
        info.OpenTag("tagPT", 2, false);
        info.AddMember("x", 0, Type("I"));
        info.AddMember("y", 1, Type("I"));
        info.CloseTag();
        info.AddGlobal("counter", 0x100, Type("I"), false, true);
        info.AddGlobal("ptr", 0x101, Type("pI"), false, true);
        info.AddGlobal("nowhere", 0x102, Type("pI"), false, true);
        info.AddGlobal("pt", 0x110, Type("S[tagPT]"), false, true);
        info.AddGlobal("ppt", 0x103, Type("pS[tagPT]"), false, true);
        info.AddGlobal("table", 0x200, Type("A[40:20]I"), false, true);
        info.AddGlobal("name", 0x300, Type("A[4:4]C"), false, true);
        info.FinishTypes();

        target.SetRunState(ITargetAccess::RunStateHalted);
        target.SetRegister(CoreRegister::DP0H, 0);
        target.SetMemory(0x100, 7);
        target.SetMemory(0x101, 0x100);
        target.SetMemory(0x103, 0x110);
        target.SetMemory(0x110, 1);
        target.SetMemory(0x111, 2);
        for (uint32_t i = 0; i < 20; ++i)
            target.SetMemory(0x200 + i, static_cast<uint16_t>(10 * i));
        target.SetMemory(0x300, 0x6968); // "hi"
    }
    DebugInfo::BaseType* Type(const char* text) {
        bool iram = false;
        return build.Info().ParseTypeSpec(iram, text, false);
    }
    std::string Tip(const std::string& expression) {
        const std::optional<HoverEvaluation> result = evaluator.Evaluate(expression, "src/main.c", 3);
        return result ? HoverTipText(expression, result->value, result->location) : "<none>";
    }

    ScriptedPrompt prompt;
    LineDatabase lines;
    CBuild build{prompt, lines};
    test::RecordingTargetAccess target;
    FixedBar bar;
    ITargetAccess* session = &target;
    FrameHoverEvaluator evaluator{FrameHoverEvaluatorParts{build, bar, [this] { return session; }, nullptr}};
};

TEST_F(FrameHoverEvaluation, ValuesAreReadAndLaidOutByTheirTypes) {
    EXPECT_EQ(Tip("counter"), "[short@data: 0x100] \"counter\"  => 7 (0x0007)");
    EXPECT_EQ(Tip("ptr"), "[short *@data: 0x101] \"ptr\" \n=> (short *): 7 (0x0007)");
    EXPECT_EQ(Tip("nowhere"), "[short *@data: 0x102] \"nowhere\" \n=> (short *): NULL");
    EXPECT_EQ(Tip("pt"), "[struct tagPT@data: 0x110] \"pt\" \n  short x 1 (0x0001)\n  short y 2 (0x0002)");
    EXPECT_EQ(Tip("ppt"), "[struct tagPT *@data: 0x103] \"ppt\" \n=> (struct tagPT *): [0000:0110]\n"
                          "  short x 1 (0x0001)\n  short y 2 (0x0002)");
    EXPECT_EQ(Tip("counter+ptr[0]"), "[short@literal: 0xE] \"counter+ptr[0]\"  => 14 (0x000E)");

    const std::string table = Tip("table");
    std::string expected = "[short[20]@data: 0x200] \"table\" ";
    for (int i = 0; i < 15; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "\nshort [%d]: %d (0x%04X)", i, 10 * i, 10 * i);
        expected += line;
    }
    EXPECT_EQ(table, expected + "\n...");

    // Characters lie two to a word: the elements take the low byte, then the high.
    EXPECT_EQ(Tip("name"), "[char[4]@data: 0x300] \"name\" \n\"hi\"\nchar [0]: 104 (0x68)\nchar [1]: 105 (0x69)\n"
                           "char [2]: 0 (0x00)\nchar [3]: 0 (0x00)");
}

// A negative short reads as the watch list shows it, as a variable and as an array element.
TEST_F(FrameHoverEvaluation, ANegativeShortIsSignedAsInTheWatchList) {
    target.SetMemory(0x100, 0xFFFB);
    target.SetMemory(0x203, 0x8000);
    EXPECT_EQ(Tip("counter"), "[short@data: 0x100] \"counter\"  => -5 (0xFFFB)");
    const std::string table = Tip("table");
    EXPECT_NE(table.find("\nshort [3]: -32768 (0x8000)"), std::string::npos) << table;
    EXPECT_NE(table.find("\nshort [2]: 20 (0x0014)"), std::string::npos) << table;
}

TEST_F(FrameHoverEvaluation, WhatDoesNotEvaluateGivesNoTip) {
    for (const char* expression : {"counter+", "nosuch", "", "("})
        EXPECT_EQ(Tip(expression), "<none>") << expression;

    // A value the target does not give says so instead of showing a number.
    target.FailMemoryAt(0x100);
    EXPECT_EQ(Tip("counter").find("0x0000"), std::string::npos);
    EXPECT_NE(Tip("counter").find("Unable to fetch"), std::string::npos) << Tip("counter");
}

TEST_F(FrameHoverEvaluation, OnlyAHaltedKyvCoreOfARunningSessionIsRead) {
    EXPECT_TRUE(evaluator.KyvHalted());
    bar.runState = 3;
    EXPECT_FALSE(evaluator.KyvHalted()) << "running";
    bar.runState = 4;
    session = nullptr;
    EXPECT_FALSE(evaluator.KyvHalted()) << "no session";
    EXPECT_EQ(Tip("counter"), "<none>");
}

} // namespace
} // namespace qor
