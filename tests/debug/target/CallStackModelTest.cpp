// The build pane's call stack over the debugger's target access: unwinding only a halted core
// at its top frame, a selected frame's BP and IP written to the core and put back, and the
// stack checks after a halt.
#include "debug/target/CallStackModel.h"
#include "buildsys/MapFileReader.h"
#include "buildsys/ProgramImage.h"
#include "debug/session/CallStackRunHooks.h"
#include "debug/target/CoreRegisters.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

// Three C functions, each at its own 0x1000 words; line n + 10 at every address of function n.
class ThreeFunctions : public CallStackSymbolsIf {
public:
    std::string FunctionNameAt(uint32_t address) override {
        return address >= 0x1000 && address < 0x4000 ? "f" + std::to_string(address >> 12) : std::string();
    }
    std::string FunctionDefinition(const std::string& name, uint32_t& entry, int32_t& parameterWords) override {
        entry = static_cast<uint32_t>(name[1] - '0') << 12;
        parameterWords = 0;
        return "src/" + name + ".c";
    }
    int32_t LineOfAddress(uint32_t address) override { return static_cast<int32_t>(address >> 12) + 10; }
};

class CallStackModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.SetSize(0x4000);
        // f2 calls f1 at 0x2010, f3 calls f2 at 0x3020, code without scope calls f3 at 0x402.
        program.WordAt(0x200E) = 0xC24C;
        program.WordAt(0x200F) = 0x1000;
        program.WordAt(0x301E) = 0xC24C;
        program.WordAt(0x301F) = 0x2000;
        program.WordAt(0x400) = 0xC24C;
        program.WordAt(0x401) = 0x3000;
        target.SetMemory(0x7F00, 0x7F10);
        target.SetMemory(0x7F01, 0x2010);
        target.SetMemory(0x7F10, 0x7F20);
        target.SetMemory(0x7F11, 0x3020);
        target.SetMemory(0x7F20, 0x7F30);
        target.SetMemory(0x7F21, 0x402);
        target.SetRegister(CoreRegister::IP, 0x1005);
        target.SetRegister(CoreRegister::SP, 0x40);
        target.SetRegister(CoreRegister::BP, 0x7F00);
        target.SetRegister(CoreRegister::XSPH, 0);
        target.SetRegister(CoreRegister::XSPL, 0x7F00);
        target.SetRunState(ITargetAccess::RunStateHalted);
        setup.iramLimit = 0x400;
        setup.xdataTop = 0x8000;
        setup.xdataSize = 0x400;
    }
    bool Rebuild() { return model.Rebuild(target, symbols, map, program, setup); }

    test::RecordingTargetAccess target;
    ThreeFunctions symbols;
    MapFileReader map;
    ProgramImage program;
    CallStackSetup setup;
    CallStackModel model;
};

TEST_F(CallStackModelTest, SelectingAFrameWritesBpAndIpUntilTheTopFrameIsRestored) {
    ASSERT_TRUE(Rebuild());
    const auto rows = model.Rows("");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (CallStackRow{"X:7F20", "0301E", "src\\f3.c(13)", "f3()"}));

    model.Selection().current = {"src/f1.c", "f1", 11};
    ASSERT_TRUE(model.SelectRow(2, target));
    EXPECT_EQ(model.Selection().current, (CallStackPosition{"src/f3.c", "f3", 13}));
    EXPECT_EQ(target.Calls(), (Lines{"WriteCoreRegister 18 7F20", "WriteCoreRegister 19 301E"}));
    // While a frame is selected the list stays as it is.
    EXPECT_FALSE(Rebuild());

    ASSERT_TRUE(model.RestoreTopFrame(target));
    EXPECT_EQ(target.Calls().back(), "WriteCoreRegister 19 1005");
    EXPECT_EQ(target.GetCoreRegister(CoreRegister::BP), 0x7F00u);
    EXPECT_EQ(model.Selection().current, (CallStackPosition{"src/f1.c", "f1", 11}));
    EXPECT_FALSE(model.RestoreTopFrame(target));
    EXPECT_TRUE(Rebuild());

    target.SetRunState(static_cast<int>(RunState::Running));
    EXPECT_FALSE(Rebuild());
}

TEST_F(CallStackModelTest, StackChecksWarnOncePerExcursion) {
    const StackGuards guards{0x8000, 0x400, 0x7C00, 0, false};
    target.SetMemory(0x7C00, StackGuardWord);
    EXPECT_EQ(model.CheckStacks(target, guards), Lines{});
    target.SetRegister(CoreRegister::XSPL, 0x7000);
    EXPECT_EQ(model.CheckStacks(target, guards), Lines{"XDATA Stack Out Of Range!"});
    EXPECT_EQ(model.CheckStacks(target, guards), Lines{});
    target.SetMemory(0x7C00, 0);
    EXPECT_EQ(model.CheckStacks(target, guards), Lines{"XDATA Stack Overflow"});
    EXPECT_EQ(target.Memory(0x7C00), StackGuardWord);
}

// Run control through its hooks: the selected frame is put back before the core moves, step
// out finds the caller's call site, and the stack checks' warnings are shown.
TEST_F(CallStackModelTest, RunControlRestoresTheTopFrameAndShowsTheChecks) {
    ScriptedPrompt prompt;
    const StackGuards guards{0x8000, 0x400, 0x7C00, 0, false};
    CallStackRunHooks hooks(
        model, target, prompt, [this] { Rebuild(); }, [&] { return guards; });
    ASSERT_EQ(hooks.FrameCount(), 3u);
    EXPECT_EQ(hooks.FrameAddress(1), 0x200Eu);
    EXPECT_EQ(hooks.FrameAddress(3), std::nullopt);

    ASSERT_TRUE(model.SelectRow(2, target));
    EXPECT_EQ(target.GetCoreRegister(CoreRegister::IP), 0x301Eu);
    hooks.RestoreTopFrame();
    EXPECT_EQ(target.GetCoreRegister(CoreRegister::IP), 0x1005u);
    EXPECT_EQ(target.GetCoreRegister(CoreRegister::BP), 0x7F00u);
    EXPECT_FALSE(model.Selection().FrameSelected());

    target.SetMemory(0x7C00, 0);
    hooks.CheckStacks();
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "XDATA Stack Overflow");
}

} // namespace
} // namespace qor
