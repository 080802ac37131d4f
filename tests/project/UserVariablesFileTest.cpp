// User variables files and the collection of the build's definitions.
#include "project/UserVariablesFile.h"
#include "common/Paths.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include "ProjectTestFiles.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace qor {
namespace {

// Stands in for the build's encoder in the way the reader relies on it: tabs become blanks.
void TabsToBlanks(std::string& text) {
  for (char& c : text)
    if (c == '\t') c = ' ';
}

TEST(ReadUserVariablesFile, LinesCommentsAndSeparators) {
  std::string dir = test::ScratchFolder();
  test::WriteFile(dir + "defs.txt",
                     "A=1; B=2 // two of them\r\n"
                     "// only a comment\r\n"
                     "\r\n"
                     "\tDEBUG\t\n"
                     "C=3;\n"
                     "D=0x10;E\r");
  ScriptedPrompt prompt;
  std::vector<std::string> defs = {"kept"};
  EXPECT_TRUE(ReadUserVariablesFile("@defs.txt", dir, TabsToBlanks, prompt, defs));
  EXPECT_EQ(defs, (std::vector<std::string>{"kept", "A=1", " B=2", "DEBUG", "C=3", "D=0x10", "E"}));
  EXPECT_TRUE(prompt.Messages().empty());
}

TEST(ReadUserVariablesFile, OperatorCodesAreDecodedBack) {
  std::string dir = test::ScratchFolder();
  test::WriteFile(dir + "ops.txt", "MASK=1\xC0" "4\n");  // "<<" as its operator code
  ScriptedPrompt prompt;
  std::vector<std::string> defs;
  EXPECT_TRUE(ReadUserVariablesFile("@ops.txt", dir, {}, prompt, defs));
  EXPECT_EQ(defs, std::vector<std::string>{"MASK=1<<4"});
}

TEST(ReadUserVariablesFile, MissingFileIsReportedAndIgnored) {
  std::string dir = test::ScratchFolder();
  ScriptedPrompt prompt;
  std::vector<std::string> defs;
  EXPECT_FALSE(ReadUserVariablesFile("@none.txt", dir, {}, prompt, defs));
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].text, dir + "none.txt: Cannot open user variables file - file ignored");
  EXPECT_TRUE(defs.empty());
}

TEST(CollectUserDefines, EntriesFilesAndBoardInOrder) {
  std::string dir = test::ScratchFolder();
  test::WriteFile(dir + "a.txt", "X=1;Y=2\n");
  ScriptedPrompt prompt;
  std::vector<std::string> defs = {"stale"};
  EXPECT_FALSE(CollectUserDefines({"FIRST", "", "@a.txt", "@gone.txt", "LAST=9"}, {"BOARD=1"}, dir, {}, prompt, defs));
  EXPECT_EQ(defs, (std::vector<std::string>{"FIRST", "X=1", "Y=2", "LAST=9", "BOARD=1"}));
  EXPECT_EQ(prompt.Messages().size(), 1u);
}

TEST(UserVariableFilesChanged, MissingOrNewerFileMeansRebuild) {
  std::string dir = test::ScratchFolder();
  test::WriteFile(dir + "a.txt", "X\n");
  // Half a second into a second, so that an image 300 ms older lies in the same second.
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(dir + "a.txt",
                                   std::chrono::floor<std::chrono::seconds>(now) + std::chrono::milliseconds(500));
  FileStatus status;
  ASSERT_TRUE(GetFileStatus(dir + "a.txt", status));
  const int64_t written = status.modifiedTimeNs;
  EXPECT_FALSE(UserVariableFilesChanged({"PLAIN", "@a.txt"}, dir, written));
  // Saved within the second the image was written, after it: still newer.
  EXPECT_TRUE(UserVariableFilesChanged({"@a.txt"}, dir, written - 300000000));
  EXPECT_TRUE(UserVariableFilesChanged({"@gone.txt", "@a.txt"}, dir, written + 100));
  EXPECT_FALSE(UserVariableFilesChanged({}, dir, 0));
}

} // namespace
} // namespace qor
