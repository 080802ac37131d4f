// The IDE's build service over the build driver: nothing is built before the frame's documents
// are attached or while no project is open; a build of the open project fills the service's log
// and its flags; the log commands of the shell reach the same log.
#include "shell/MainFrameBuildService.h"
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
  EXPECT_NE(log.find("\nCompiling main.s"), std::string::npos);
  EXPECT_NE(log.find("\nBuild completed 1 Error(s) 0 Warning(s)"), std::string::npos);
  EXPECT_EQ(rig.prompt.StatusTexts().back(), "Ready");
  EXPECT_FALSE(rig.service.DebugSessionActive());
}

} // namespace
} // namespace qor
