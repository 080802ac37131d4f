// Export Configuration judged by its result: the project it writes builds, with qorbuild, to the
// same image as the project it came from. The c-hello fixture reads unlisted headers from its
// include folder and libraries from its library folder; an '@' definitions file is added.
#include "buildsys/FirmwareImageCheck.h"
#include "project/ExportConfiguration.h"
#include "project/HeadlessProjectServices.h"
#include "project/ProjectLoader.h"
#include "tests/buildsys/support/QorbuildRun.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;

class ExportedConfigurationBuild : public test::QorbuildRun {};

TEST_F(ExportedConfigurationBuild, TheExportedProjectBuildsTheSameImage) {
    CopyFixture("c-hello");
    std::string project = test::ReadFileBytes(folder + "c-hello.dcp");
    const std::string uservars = "[USERVARS]\r\n";
    const size_t at = project.find(uservars);
    ASSERT_NE(at, std::string::npos);
    project.insert(at + uservars.size(), "@defs\\greeting.txt\r\n");
    test::WriteFileBytes(folder + "c-hello.dcp", project);
    fs::create_directories(folder + "defs");
    test::WriteFileBytes(folder + "defs/greeting.txt", "GREETING=1 // read by every build\r\n");

    const test::ProgramResult original = Run({"c-hello.dcp"});
    ASSERT_EQ(original.exitStatus, 0) << original.output;
    const std::string image = test::ReadFileBytes(folder + "build/c-hello.hex");
    ASSERT_FALSE(image.empty());

    ScriptedPrompt prompt;
    FirmwareImageCheck imageCheck(prompt);
    NoBoardList boards;
    HeadlessProjectServices services(prompt, imageCheck, &boards);
    ProjectModel model;
    std::string failure;
    ASSERT_EQ(OpenProjectFile(model, services.Services(), folder + "c-hello.dcp", &failure), LoadResult::Loaded)
        << failure;
    const std::string target = test::ScratchFolder("exported") + "hello-default/";
    ASSERT_TRUE(ExportConfiguration(model, services.Services(), "hello-default", target))
        << ::testing::PrintToString(prompt.Messages().size());
    EXPECT_TRUE(prompt.Messages().empty()) << prompt.Messages().front().text;

    const test::ProgramResult exported = Run({target + "hello-default.dcp"});
    ASSERT_EQ(exported.exitStatus, 0) << exported.output;
    EXPECT_EQ(test::ReadFileBytes(target + "build/hello-default.hex"), image);
}

} // namespace
} // namespace qor
