// Reading the board definitions again: the open project's board kept by its title, a board that
// went away reported, and the files' problems shown.
#include "project/BoardDefinitionsReload.h"
#include "support/ProjectServiceFakes.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

struct ReportingBoards : test::FakeBoardList {
    std::string RebuildErrors() const override { return errors; }
    std::string errors;
};

TEST(BoardDefinitionsReload, KeepsTheBoardByTitleOrSaysItIsGone) {
    ReportingBoards boards;
    BoardMatch evb;
    evb.name = "EVB";
    evb.legacyName = "OLD";
    boards.Add(evb);
    ProjectModel model;
    model.State().ProjectOpen = true;
    model.Configuration().BoardName = "evb";
    ScriptedPrompt prompt;

    ReloadBoardDefinitions(boards, model, prompt);
    EXPECT_EQ(boards.rebuilds, 1);
    EXPECT_EQ(model.Configuration().BoardName, "EVB");
    EXPECT_EQ(model.Configuration().BoardLegacyName, "OLD");
    EXPECT_TRUE(prompt.Messages().empty());

    model.Configuration().BoardName = "GONE";
    boards.errors = "x.bdl:\r\nSpiSramMhz=1\r\n";
    ReloadBoardDefinitions(boards, model, prompt);
    EXPECT_EQ(model.Configuration().BoardName, "");
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "Currently configured Board \"GONE\" not found!\nPlease verify Project configuration settings!");
    EXPECT_EQ(prompt.Messages()[1].caption, "Board Import Error");
    EXPECT_EQ(prompt.Messages()[1].text, boards.errors);

    // Without an open project nothing of the configuration is touched.
    model.State().ProjectOpen = false;
    model.Configuration().BoardName = "GONE";
    ReloadBoardDefinitions(boards, model, prompt);
    EXPECT_EQ(model.Configuration().BoardName, "GONE");
    EXPECT_EQ(prompt.Messages().size(), 3u);
}

} // namespace
} // namespace qor
