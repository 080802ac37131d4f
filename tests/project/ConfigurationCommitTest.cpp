// Replacing the current configuration as a whole: the file is written and read back, and a
// file that cannot be written leaves the previous configuration in place.
#include "ProjectLoadFixture.h"

#include "project/ConfigurationCommit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

TEST(ConfigurationCommit, WritesAndReadsTheNewSettingsBack) {
    test::LoadedDemo demo;
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    ProjectConfiguration candidate = demo.Config();
    candidate.FillPattern = 0x1234;
    candidate.TargetDir = demo.dir + "out/";
    ASSERT_TRUE(CommitConfiguration(demo.model, demo.fakes.services, candidate));
    EXPECT_TRUE(demo.model.State().ProjectValid);
    EXPECT_EQ(demo.Config().FillPattern, 0x1234);
    EXPECT_EQ(demo.Config().TargetDir, demo.dir + "out/");
    EXPECT_EQ(demo.model.Variables().Get("TargetDir"), demo.dir + "out");
    const std::string text = test::ReadFile(demo.file);
    EXPECT_NE(text.find("[TARGETDIR]\r\nout\\"), std::string::npos);
    EXPECT_NE(text.find(";4660;"), std::string::npos);
}

TEST(ConfigurationCommit, AFileThatCannotBeWrittenKeepsThePreviousSettings) {
    test::LoadedDemo demo;
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    const std::string before = test::ReadFile(demo.file);
    const std::string targetDir = demo.Config().TargetDir;
    // A project file whose folder has gone cannot be written.
    demo.model.SetProjectFile(demo.dir + "gone/demo.dcp");
    ProjectConfiguration candidate = demo.Config();
    candidate.FillPattern = 0x1234;
    candidate.TargetDir = demo.dir + "out/";
    EXPECT_FALSE(CommitConfiguration(demo.model, demo.fakes.services, candidate));
    EXPECT_EQ(demo.Config().FillPattern, 0xFFFF);
    EXPECT_EQ(demo.Config().TargetDir, targetDir);
    EXPECT_EQ(demo.model.Variables().Get("TargetDir") + "/", targetDir);
    EXPECT_FALSE(std::filesystem::exists(demo.dir + "gone"));
    EXPECT_EQ(test::ReadFile(demo.file), before);
    EXPECT_FALSE(demo.prompt.Messages().empty());
}

} // namespace
} // namespace qor
