// A project saved and loaded again keeps its state; the configurations that are not current
// keep their blocks byte for byte.
#include "ProjectLoadFixture.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::LoadedDemo;
using Lines = std::vector<std::string>;

// Loads the demo project through the fakes, saves it and loads the written file again, then
// compares what came back with what was there before. LoadedDemo::Load first writes the fixture's
// own text to disk, so a saved file is reloaded through a separate ProjectLoader, which reads it
// as the save left it. NumberFields gathers the numeric settings through the member pointers of
// ConfigurationFields(), so two loads compare as two vectors in the same order.
std::vector<int32_t> NumberFields(const ProjectConfiguration& config) {
    std::vector<int32_t> values;
    for (const ConfigurationField& field : ConfigurationFields())
        values.push_back(config.*field.member);
    return values;
}

TEST(ProjectLoadRoundTrip, SaveAndLoadKeepTheProject) {
    LoadedDemo demo;
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    const std::vector<int32_t> fields = NumberFields(demo.Config());
    // Held by value: Config() returns a reference into the model, and the second load fills that
    // same object, so a reference here would compare the new settings with themselves.
    const ProjectConfiguration config = demo.Config();
    const auto kyv = demo.fakes.breakpoints.Kyv();
    const auto wyx = demo.fakes.breakpoints.Wyx();
    ASSERT_TRUE(demo.fakes.debugger.TrapTexts());
    const auto traps = *demo.fakes.debugger.TrapTexts();

    ASSERT_TRUE(demo.Save());
    const std::string first = test::ReadFile(demo.file);
    // Both sides are read after the save, which pins the backup to the bytes just written.
    EXPECT_EQ(test::ReadFile(demo.dir + "demo.bkp"), first);
    ProjectFileText saved = ProjectFileText::FromContent(first);
    // The other configuration, line for line as the file held it.
    EXPECT_EQ(saved.ConfigurationBlock("Release"), demo.text.ConfigurationBlock("Release"));
    // Searched in the raw text, because a comparison of split lines cannot show the CRLF line
    // ends.
    EXPECT_NE(first.find("[CONFIG]\r\nRelease\r\n[TARGETDIR]\r\nout\\release\\\r\n\r\n[TARGET]"), std::string::npos);
    EXPECT_EQ(saved.Lines().back(), "[END]");

    ProjectModel& model = demo.model;
    // demo.Load() would write demo.text over the saved file first, and the test would then read
    // its own input instead of the output of the save.
    ProjectLoader again(model, demo.fakes.services);
    demo.fakes.windows.ring.clear();
    ASSERT_EQ(again.LoadProject(false, false, false), LoadResult::Loaded);
    EXPECT_EQ(NumberFields(demo.Config()), fields);
    EXPECT_EQ(demo.Config().IncludeFolders, config.IncludeFolders);
    EXPECT_EQ(demo.Config().LibraryFile, config.LibraryFile);
    EXPECT_EQ(demo.Config().HexFile, config.HexFile);
    EXPECT_EQ(demo.Config().TargetDir, config.TargetDir);
    EXPECT_EQ(demo.Config().Fuses, config.Fuses);
    EXPECT_EQ(demo.Config().FirmwareVersion, config.FirmwareVersion);
    EXPECT_EQ(demo.Config().UserDefinitions, config.UserDefinitions);
    EXPECT_EQ(demo.Config().TargetProfileText, config.TargetProfileText);
    EXPECT_EQ(demo.fakes.watches.Expressions(), (Lines{"counter", "buffer[3]"}));
    ASSERT_EQ(demo.fakes.breakpoints.Kyv().size(), kyv.size());
    for (size_t i = 0; i < kyv.size(); ++i) {
        EXPECT_EQ(demo.fakes.breakpoints.Kyv()[i].file, kyv[i].file);
        EXPECT_EQ(demo.fakes.breakpoints.Kyv()[i].line, kyv[i].line);
        EXPECT_EQ(demo.fakes.breakpoints.Kyv()[i].address, kyv[i].address);
    }
    ASSERT_EQ(demo.fakes.breakpoints.Wyx().size(), 1u);
    EXPECT_EQ(demo.fakes.breakpoints.Wyx()[0].files, wyx[0].files);
    EXPECT_EQ(*demo.fakes.debugger.TrapTexts(), traps);
    ASSERT_TRUE(demo.fakes.tags.Tag(0));
    EXPECT_EQ(demo.fakes.tags.Tag(0)->path, demo.dir + "src/main.s");
    EXPECT_EQ(demo.fakes.tags.Tag(0)->line, 7);
    EXPECT_EQ(demo.fakes.histories.quickWatch.Size(), 2u);
    EXPECT_EQ(std::next(demo.fakes.histories.quickWatch.begin())->text, "a,b \"x\" &com;");

    // A second save of the reloaded project writes the same bytes.
    ASSERT_TRUE(demo.Save());
    EXPECT_EQ(test::ReadFile(demo.file), first);
}

TEST(ProjectLoadRoundTrip, SwitchingConfigurationsKeepsTheOtherBlock) {
    LoadedDemo demo;
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    ASSERT_TRUE(demo.Save());
    // The baseline is the block as the save wrote it, because that is the text the next load has
    // to carry along unchanged.
    const Lines defaultBlock = ProjectFileText::FromContent(test::ReadFile(demo.file)).ConfigurationBlock("<default>");

    // Save (done), set the name, load: Release becomes current and <default> is carried as text.
    demo.model.SetCurrentConfigName("Release");
    ProjectLoader loader(demo.model, demo.fakes.services);
    // The first flag keeps the name set on the model; without it the load would go by the name in
    // the file, which is still <default>.
    ASSERT_EQ(loader.LoadProject(true, true, false), LoadResult::Loaded);
    EXPECT_EQ(demo.Config().COptimizationLevel, 4);
    // A changed value shows that the save writes the new current block. [MAP] holds hex without a
    // prefix, so 0x200 is expected as "200" on the sixth line of the section.
    demo.Config().StackSize = 0x200;
    ASSERT_TRUE(demo.Save());
    ProjectFileText saved = ProjectFileText::FromContent(test::ReadFile(demo.file));
    EXPECT_EQ(saved.Lines()[1], "Release");
    EXPECT_EQ(saved.ConfigurationBlock("<default>"), defaultBlock);
    EXPECT_EQ(saved.SectionLines(saved.FindSection("MAP", "Release"))[5], "200");
}

TEST(ProjectLoadRoundTrip, HeadlessServicesOpenTheProject) {
    LoadedDemo demo;
    demo.Write();
    test::FakeImageCheck images;
    // Uses a model of its own and the headless services; the demo only supplies the scratch
    // folder, the file and the prompt.
    HeadlessProjectServices headless(demo.prompt, images);
    ProjectModel model;
    ASSERT_EQ(OpenProjectFile(model, headless.Services(), demo.file), LoadResult::Loaded);
    EXPECT_TRUE(model.State().ProjectOpen);
    EXPECT_EQ(model.Configuration().Libraries, Lines{"dsp.a"});
    const std::string before = test::ReadFile(demo.file);
    // Nothing was open: [WINDOWS] comes out empty; the rest as read.
    ASSERT_TRUE(SaveProject(model, headless.Services()));
    ProjectFileText saved = ProjectFileText::FromContent(test::ReadFile(demo.file));
    EXPECT_TRUE(saved.SectionLines(saved.FindSection("WINDOWS")).empty());
    // The paths are written relative to the project folder and with backslashes, in the form the
    // project file uses.
    EXPECT_EQ(saved.SectionLines(saved.FindSection("BREAKPOINTS")), (Lines{"src\\main.s;5;1024", "src\\util.s;3;1030"}));
    EXPECT_EQ(saved.SectionLines(saved.FindSection("MARKER")), (Lines{"7;src\\main.s", "2;src\\util.s"}));
}

} // namespace
} // namespace qor
