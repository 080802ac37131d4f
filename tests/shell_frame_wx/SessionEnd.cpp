/*
 * Shared last steps of the debug tests; the checks are EXPECTs, so a failed one still lets the
 * frame close and the simulator stop.
 */
#include "SessionEnd.h"

#include "shell/frame/FrameCommands.h"

#include <gtest/gtest.h>

namespace qor::test {

void EndSessionAndClose(QorlanInProcess& qorlan, KyvSimProcess& sim) {
    qorlan.Command(FrameCommandId::StartTarget);
    EXPECT_TRUE(qorlan.WaitUntil([&] { return !qorlan.MenuEnabled(FrameCommandId::StepOver); })) << qorlan.Shown();
    // ClearSeen leaves this list alone, so it covers the whole test, not just the stop.
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
    qorlan.Close(true);
    EXPECT_EQ(sim.Stop(), 0);
}

} // namespace qor::test
