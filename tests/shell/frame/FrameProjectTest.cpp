// The frame's project operations: a project that loads is open with its pane shown; one that
// fails or is refused is closed again and its file stays as it was.
#include "shell/frame/FrameProject.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/ProjectServiceFakes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Copies the demo fixture into a scratch folder and drives a FrameProject over a real ProjectModel
// with fake services, so a test may save or damage the project file without touching the fixture.
// The constructor attaches the services and the pane callback before a test opens anything; the
// callback keeps its last argument in paneShown.
struct Frame {
    Frame() : dir(test::ScratchFolder()), fakes(prompt), project(model) {
        fs::copy(QOR_PROJECT_FIXTURES "/demo", dir, fs::copy_options::recursive);
        project.AttachServices(fakes.services);
        project.showBuildPane = [this](bool shown) { paneShown = shown; };
    }
    std::string dir;
    ScriptedPrompt prompt;
    test::FakeProjectServices fakes;
    ProjectModel model;
    FrameProject project;
    bool paneShown = false;
};

TEST(FrameProject, OpenLoadsTheProjectAndCloseSavesIt) {
    Frame f;
    f.project.OpenProject(f.dir + "demo.dcp");
    ASSERT_TRUE(f.project.ProjectOpen());
    EXPECT_TRUE(f.paneShown);
    EXPECT_EQ(f.model.WindowTitle(), "Qorlan - demo");
    EXPECT_TRUE(f.project.IsFileInProject(f.dir + "src/util.s"));
    EXPECT_EQ(f.project.LinkedListingPath(), f.dir + "build/demo.LST");

    f.project.CloseProject();
    EXPECT_FALSE(f.project.ProjectOpen());
    EXPECT_FALSE(f.paneShown);
    EXPECT_EQ(f.model.WindowTitle(), "Qorlan");
    // The backup file is the sign that closing saved the project.
    EXPECT_TRUE(fs::exists(f.dir + "demo.bkp"));
}

TEST(FrameProject, FailedLoadClosesWithoutWriting) {
    Frame f;
    const std::string file = f.dir + "demo.dcp";
    std::string text = test::ReadFileBytes(file);
    // Spoils a section heading so that the load fails. The heading must be in the fixture: with
    // npos, replace would throw std::out_of_range.
    text.replace(text.find("[MAP]"), 5, "[MAP0]");
    test::WriteFileBytes(file, text);

    EXPECT_EQ(f.project.LoadProject(file), 0);
    EXPECT_FALSE(f.project.ProjectOpen());
    EXPECT_EQ(f.model.WindowTitle(), "Qorlan");
    f.project.CloseProject();
    EXPECT_FALSE(f.project.SaveProject());
    // The comparison is with the spoiled text, so neither the close nor the refused save may have
    // written the file.
    EXPECT_EQ(test::ReadFileBytes(file), text);
    EXPECT_FALSE(fs::exists(f.dir + "demo.bkp"));
}

} // namespace
} // namespace qor
