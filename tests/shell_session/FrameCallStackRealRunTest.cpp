// The Call Stack tab over a session whose program the simulated core really runs, with nothing
// scripted: the debug engine's C project, built by qorbuild. A step over the return of a
// function called from another leaves two frames, and the tab's list shows both.
#include "buildsys/MapFileReader.h"
#include "debug/session/KyvSourceRunControl.h"
#include "shell/frame/FrameCallStack.h"
#include "tests/shell_session/SessionRig.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qor {
namespace {

// calc.c, 0-based: twice's closing line (its return), quad's two calls of twice.
constexpr int32_t TwiceEnds = 8;
constexpr int32_t QuadFirst = 13;

TEST(FrameCallStackRealRun, AStepOverAReturnShowsTheTwoFramesLeft) {
    test::SessionRigTarget target;
    target.simArgs = {"--board", "cboard", "--chip", "QORB630"};
    target.scratchName = "frame-callstack-run";
    target.project = "capp";
    target.chip = "QORB630";
    test::SessionRig rig(true, {}, target);
    ASSERT_TRUE(rig.ok);
    test::ProgramRequest request;
    request.argv = {QORBUILD_PROGRAM, "capp.dcp"};
    request.workingFolder = rig.folder;
    request.timeout = std::chrono::seconds(600); // sanitized tools on a loaded machine
    const test::ProgramResult built = test::RunProgram(request);
    ASSERT_EQ(built.exitStatus, 0) << built.output << built.errors;
    // The stack hangs below the end the link gave it.
    MapFileReader map;
    ASSERT_TRUE(map.Read(rig.folder + "build/capp.mp"));
    rig.setup.start.xdataStackByTopAndSize = true;
    rig.setup.start.xdataStackTop = map.XdataStackStart();
    rig.setup.start.xdataStackSize = 0x400;
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    FrameCallStackParts parts(*rig.session, rig.shell, rig.sim.Prompt());
    parts.openDocument = [&rig](const std::string& path) {
        rig.view.path = path;
        return true;
    };
    FrameCallStack stack(std::move(parts));

    // At twice's return, called by quad, called by main.
    KyvSourceRunControl& source = *rig.session->SourceRun();
    ASSERT_TRUE(source.OnKyvRunToCursor(rig.folder + "src/calc.c", QuadFirst, false));
    ASSERT_TRUE(source.OnKyvRunToCursor(rig.folder + "src/calc.c", TwiceEnds, false));
    stack.Unwind();
    ASSERT_EQ(stack.FillList().size(), 3u);

    // Over the return, from the debug bar as F10 does it: quad and main are left.
    rig.refreshes.clear();
    ASSERT_TRUE(rig.bar->RunCommand(DebugBarCommandId::StepOver));
    ASSERT_FALSE(rig.refreshes.empty());
    const std::vector<CallStackRow> rows = stack.FillList();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].function, "quad()");
    EXPECT_EQ(rows[0].module, "src\\calc.c(15)");
    EXPECT_EQ(rows[1].function, "main()");
    EXPECT_EQ(rows[1].module, "src\\main.c(10)");
    EXPECT_EQ(rows[0].stack.rfind("X:", 0), 0u) << rows[0].stack;
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
    rig.session->StopSession();
}

} // namespace
} // namespace qor
