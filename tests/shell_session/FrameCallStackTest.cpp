// The Call Stack tab over a live session on the simulated target. The app fixture's main and
// lib_scale become C functions (functions of the debug file, called by long XDATA calls) and the
// chip's XDATA stack holds their frames: a halt in lib_scale shows both frames, choosing the
// caller writes BP and IP on the chip and shows its line with the selected-frame marker, row 0
// and a step put the top frame back, the list is refreshed after every halt and emptied at the
// session's end, and "Save stack to file..." writes the rows as an HTML page that Python's
// HTML parser reads back cell by cell.
#include "shell/frame/FrameCallStack.h"
#include "debug/session/KyvSourceRunControl.h"
#include "shell/editor/EditorControl.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/shell_session/SessionRig.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::SessionRig;
using Lines = std::vector<std::string>;

class FrameCallStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok);
        test::MakeCFunctions(rig.folder);
        FrameCallStackParts parts(*rig.session, rig.shell, rig.sim.Prompt());
        parts.openDocument = [this](const std::string& path) {
            rig.view.path = path;
            return true;
        };
        parts.selectFunction = [this](const std::string& name) { rig.functionsSelected.push_back(name); };
        parts.refreshWatches = [this] { ++watchRefreshes; };
        stack = std::make_unique<FrameCallStack>(std::move(parts));
    }
    void TearDown() override {
        if (rig.session)
            rig.session->StopSession();
    }
    std::string Ask(const std::string& command) { return rig.sim.Control().Ask(command); }
    // BP and the return slot below SP as the chip's monitor frame holds them: a stop leaves the
    // address past the stopping word there, the host writes the address to go on from.
    Lines ChipBpIp() { return {Ask("dump iram D"), Ask("dump iram 6C")}; }
    // Starts the session (halted at main), puts lib_scale's and main's frames on the XDATA stack
    // and runs to lib_scale.
    void HaltInLibScale() {
        ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
        // The frames are scripted: the target stops without running the words between.
        for (const char* command : {"core sweep", "set-reg 12 1F00", "set-reg 11 0", "set-reg 10 1F00",
                                    "set-mem 1F00 1F10 0407", "set-mem 1F10 1F20 0402"})
            ASSERT_EQ(Ask(command), "ok") << command;
        rig.refreshes.clear();
        rig.functionsSelected.clear();
        ASSERT_TRUE(rig.session->SourceRun()->KyvRunToAddress(0x410, false));
        ASSERT_EQ(rig.Ip(), 0x410u);
    }

    SessionRig rig{true};
    std::unique_ptr<FrameCallStack> stack;
    int watchRefreshes = 0;
};

TEST_F(FrameCallStackTest, AHaltInACalledFunctionShowsBothFramesAndTheCallerCanBeChosen) {
    HaltInLibScale();
    // The halt refreshed the views with the stack, which the session had unwound first.
    EXPECT_EQ(rig.refreshes, std::vector<bool>{true});
    const std::vector<CallStackRow> top = {{"X:1F00", "00410", "src\\scale.s(5)", "lib_scale()"},
                                           {"X:1F10", "00405", "src\\main.s(9)", "main()"}};
    EXPECT_EQ(stack->FillList(), top);
    EXPECT_EQ(rig.functionsSelected, Lines{"lib_scale"});
    EXPECT_EQ(ChipBpIp(), (Lines{"1F00", "0411"}));

    // The caller: its BP and IP on the chip, its line under the selected-frame marker, its
    // function in the selector, the watches evaluated again.
    rig.view.calls.clear();
    ASSERT_TRUE(stack->SelectRow(1));
    EXPECT_EQ(rig.session->Access()->GetCoreRegister(CoreRegister::BP), 0x1F10u);
    EXPECT_EQ(rig.Ip(), 0x405u);
    EXPECT_EQ(ChipBpIp(), (Lines{"1F10", "0405"}));
    EXPECT_EQ(rig.view.path, rig.folder + "src/main.s");
    EXPECT_EQ(rig.view.calls, Lines{"ShowExecutionLine 8 " + std::to_string(EditorMarker::DebugPosition)});
    EXPECT_EQ(rig.functionsSelected.back(), "main");
    EXPECT_EQ(watchRefreshes, 1);
    // While the caller is chosen the list stays as it is.
    stack->Unwind();
    EXPECT_EQ(stack->FillList(), top);
    EXPECT_EQ(rig.functionsSelected.back(), "main");

    // Row 0 puts the top frame back under the execution marker.
    rig.view.calls.clear();
    ASSERT_TRUE(stack->SelectRow(0));
    EXPECT_EQ(rig.Ip(), 0x410u);
    EXPECT_EQ(ChipBpIp(), (Lines{"1F00", "0410"}));
    EXPECT_EQ(rig.view.path, rig.folder + "src/scale.s");
    EXPECT_EQ(rig.view.calls, Lines{"ShowExecutionLine 4 " + std::to_string(EditorMarker::ExecutionLine)});
    EXPECT_EQ(rig.functionsSelected.back(), "lib_scale");
    EXPECT_FALSE(rig.session->CallStack().Selection().FrameSelected());

    // Rows that cannot be chosen change nothing.
    EXPECT_FALSE(stack->SelectRow(2));
    EXPECT_EQ(ChipBpIp(), (Lines{"1F00", "0410"}));
}

TEST_F(FrameCallStackTest, AStepFromAChosenFrameGoesOnFromTheTopAndTheEndEmptiesTheList) {
    HaltInLibScale();
    ASSERT_TRUE(stack->SelectRow(1));
    rig.refreshes.clear();
    ASSERT_TRUE(rig.bar->RunCommand(DebugBarCommandId::StepOver));
    EXPECT_EQ(rig.Ip(), 0x411u);
    EXPECT_FALSE(rig.session->CallStack().Selection().FrameSelected());
    ASSERT_FALSE(rig.refreshes.empty());
    EXPECT_TRUE(rig.refreshes.front());
    const std::vector<CallStackRow> rows = stack->FillList();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].address, "00411");

    rig.session->StopSession();
    EXPECT_EQ(rig.refreshes.back(), true);
    EXPECT_TRUE(stack->FillList().empty());
    EXPECT_FALSE(stack->SelectRow(0));
}

TEST_F(FrameCallStackTest, TheStackIsSavedAsAnHtmlPageOfItsRows) {
    HaltInLibScale();
    test::ScriptedFileChooser chooser;
    const std::string path = rig.folder + "stack.html";
    chooser.answer = path;
    ASSERT_TRUE(stack->SaveStack(chooser, "app & co"));
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].folder, rig.folder);
    EXPECT_EQ(chooser.requests[0].fileName, "app & co.html");

    // The page's title and cells as an HTML parser reads them.
    const char* script = "import html.parser, sys\n"
                         "class P(html.parser.HTMLParser):\n"
                         "    cell = None\n"
                         "    def handle_starttag(self, tag, attrs):\n"
                         "        if tag in ('td', 'th', 'title'): self.cell = ''\n"
                         "    def handle_data(self, data):\n"
                         "        if self.cell is not None: self.cell += data\n"
                         "    def handle_endtag(self, tag):\n"
                         "        if tag in ('td', 'th', 'title') and self.cell is not None:\n"
                         "            print(self.cell); self.cell = None\n"
                         "P().feed(open(sys.argv[1], encoding='cp1252').read())\n";
    test::ProgramRequest request;
    request.argv = {"python3", "-c", script, path};
    const test::ProgramResult parsed = test::RunProgram(request);
    if (parsed.exitStatus == -1)
        GTEST_SKIP() << "python3 is not available";
    ASSERT_EQ(parsed.exitStatus, 0) << parsed.errors;
    EXPECT_EQ(parsed.output, "app & co\nStack\nAddress\nModule\nFunction\n"
                             "X:1F00\n00410\nsrc\\scale.s(5)\nlib_scale()\n"
                             "X:1F10\n00405\nsrc\\main.s(9)\nmain()\n");

    chooser.answer.reset();
    EXPECT_FALSE(stack->SaveStack(chooser, "app"));
}

} // namespace
} // namespace qor
