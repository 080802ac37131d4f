// The IDE's build service over the build driver: nothing is built before the frame's documents
// are attached or while no project is open; a build of the open project fills the service's log
// and its flags; the log commands of the shell reach the same log.
#include "shell/frame/MainFrameBuildService.h"
#include "platform/NoDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

struct ServiceRig {
    ServiceRig() : folder(test::ScratchFolder()), service(prompt, model, "/nonexistent/", "/nonexistent/include/") {
        model.SetProjectFile(folder + "radio.dcp");
        model.SetProjectName("radio");
        model.SetCurrentConfigName("Debug");
        model.SetTargetDir(folder + "build/");
        model.Configuration().HexFile = folder + "build/radio.hex";
        model.Configuration().TargetProfileText = "QORB620";
        ParseTargetProfile(model.Configuration().Profile, "QORB620");
        std::filesystem::create_directories(folder + "build");
        test::WriteFileBytes(folder + "main.s", "\tBADOP\r\n");
        model.AddFileToProject(folder + "main.s", false, 0);
        // The C runtime libraries every program build's optimiser reads.
        model.Configuration().LibraryFolders = {folder + "lib/"};
        std::filesystem::create_directories(folder + "lib");
        for (const char* name : {"libckyv.a", "libcrtkyv.a"})
            test::WriteFileBytes(folder + "lib/" + name, ".version 5147\n.start\nXH\nH 01 areas 0000 global symbols\n"
                                                         "M runtime.s\nA text size 0000 flags 00\n.end\n");
    }

    std::string folder;
    ScriptedPrompt prompt;
    ProjectModel model;
    NoDocuments documents;
    MainFrameBuildService service;
};

TEST(MainFrameBuildService, BuildsOnlyAnOpenProjectOnceAttached) {
    ServiceRig rig;
    rig.model.State().ProjectOpen = true;
    EXPECT_FALSE(rig.service.BuildProject(false));
    rig.service.Attach(rig.documents);
    rig.model.State().ProjectOpen = false;
    EXPECT_FALSE(rig.service.BuildProject(false));
    EXPECT_EQ(rig.prompt.StatusTexts().back(), "Cannot build: no project is open");
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build/radio.log"));
}

TEST(MainFrameBuildService, BuildWritesTheLogTheShellSees) {
    ServiceRig rig;
    rig.service.Attach(rig.documents);
    rig.model.State().ProjectOpen = true;
    EXPECT_FALSE(rig.service.BuildProject(true));
    const std::string log = test::ReadFileBytes(rig.folder + "build/radio.log");
    EXPECT_EQ(log.rfind("---- Building project: radio Configuration: Debug  ----", 0), 0u) << log;
    EXPECT_NE(log.find("\nParsing libraries..."), std::string::npos) << log;
    EXPECT_NE(log.find("\nCompiling main.s"), std::string::npos);
    EXPECT_NE(log.find("\nBuild completed 1 Error(s) 0 Warning(s)"), std::string::npos) << log;
    EXPECT_EQ(rig.prompt.StatusTexts().back(), "Ready");
    EXPECT_FALSE(rig.service.DebugSessionActive());
}

TEST(MainFrameBuildService, CSourcesRunTheCToolsFromTheProgramFolder) {
    ServiceRig rig;
    test::WriteFileBytes(rig.folder + "main.s", "\tPUBLIC\t_main\r\n");
    test::WriteFileBytes(rig.folder + "radio.c", "void main(void)\r\n{\r\n}\r\n");
    rig.model.AddFileToProject(rig.folder + "radio.c", false, 0);
    rig.service.Attach(rig.documents);
    rig.model.State().ProjectOpen = true;
    EXPECT_FALSE(rig.service.BuildProject(true));
    ASSERT_FALSE(rig.prompt.Messages().empty());
    // The compile's scratch files live in a folder of its own under the output folder, named
    // afresh for each compile, so that two builds never share them.
    const std::string& message = rig.prompt.Messages().back().text;
    EXPECT_EQ(message.rfind("Cannot launch \"/nonexistent/icppw\" -D_KYV @-build/.qor-cc-", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("/_PreProc_")) << message;
    const std::string log = test::ReadFileBytes(rig.folder + "build/radio.log");
    EXPECT_NE(log.find("\nCompiling radio.c"), std::string::npos) << log;
    EXPECT_NE(log.find("\nBuild aborted ("), std::string::npos) << log;
    EXPECT_EQ(log.find("Build completed"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "_PreProc_"));
    for (const auto& entry : std::filesystem::directory_iterator(rig.folder + "build"))
        EXPECT_NE(entry.path().filename().string().rfind(".qor-cc-", 0), 0u) << "left behind: " << entry.path();
}

} // namespace
} // namespace qor
