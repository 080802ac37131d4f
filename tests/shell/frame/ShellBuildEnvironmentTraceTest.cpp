// The IDE's build environment hands the assembler the trace driver of the configuration's chip:
// its size, which places the FIFO behind the driver, and the FIFO size from the driver's header.
#include "debug/trace/TraceDriver.h"
#include "shell/frame/ShellBuildEnvironment.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(TraceInstrumentBuildEnvironment, TheChipsTraceDriverSizesTheFifo) {
    ScriptedPrompt prompt;
    ProjectModel model;
    ShellBuildEnvironment environment(prompt, model);
    int driverSize = 0;
    int fifoSize = 0;
    model.Configuration().Profile.cpu = FindChipClass("QORA420");
    ASSERT_TRUE(environment.GetTraceFifo(driverSize, fifoSize));
    EXPECT_EQ(driverSize, static_cast<int>(LoadTraceDriver(*FindChipClass("QORA420"))->size()));
    EXPECT_EQ(fifoSize, 260);
    model.Configuration().Profile.cpu = &CpuClass::Generic(); // no trace driver
    EXPECT_FALSE(environment.GetTraceFifo(driverSize, fifoSize));
    EXPECT_TRUE(prompt.Messages().empty());
}

} // namespace
} // namespace qor
