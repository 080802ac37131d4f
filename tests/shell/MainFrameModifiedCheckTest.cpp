// The check for files changed outside Qorlan.
#include "shell/MainFrameModifiedCheck.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <map>

namespace qor {
namespace {

// Reload counts the attempt and reports `readable` without touching `kept`, so a changed `kept` in
// a test can only come from SetKeptTime.
struct FakeDocument : WatchedDocumentIf {
    std::string path;
    int64_t kept = 100;
    bool readable = true;
    int reloads = 0;
    std::string Path() const override { return path; }
    int64_t KeptTime() const override { return kept; }
    void SetKeptTime(int64_t time) override { kept = time; }
    bool Reload() override {
        ++reloads;
        return readable;
    }
};

struct ModifiedFixture : ::testing::Test {
    std::map<std::string, int64_t> files;
    // Looks the path up when called, so a test changes a file's time between two runs by assigning
    // to `files`. A path without an entry counts as a file whose time cannot be read: the result
    // is false and `time` stays as it was.
    FileTimeReader times = [this](const std::string& path, int64_t& time) {
        auto it = files.find(path);
        if (it == files.end())
            return false;
        time = it->second;
        return true;
    };
    ModifiedOutsideCheck check;
    ScriptedPrompt prompt;
};

// The time 200 differs from the kept 100, so the first run asks; No stores 200 without a reload,
// which is why the second run stays silent. The time 300 differs again, and Yes both reloads and
// stores it.
TEST_F(ModifiedFixture, AnsweringNoAsksOnlyAfterTheNextChange) {
    FakeDocument doc;
    doc.path = "/p/m.c";
    files[doc.path] = 200;
    prompt.Answer(PromptNo);
    check.Run({&doc}, prompt, times);
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "/p/m.c : File has been modified outside Qorlan\nReload it ?");
    EXPECT_EQ(prompt.Messages()[0].caption, "File modified");
    EXPECT_EQ(doc.kept, 200);
    EXPECT_EQ(doc.reloads, 0);

    check.Run({&doc}, prompt, times);
    EXPECT_EQ(prompt.Messages().size(), 1u);

    files[doc.path] = 300;
    prompt.Answer(PromptYes);
    check.Run({&doc}, prompt, times);
    EXPECT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(doc.reloads, 1);
    EXPECT_EQ(doc.kept, 300);
}

// The failed reload adds a second message after the question and leaves the kept time at 100. The
// others add no message: `untitled` and `gone` have no entry in `files`, and the time of `same`
// equals its kept 100.
TEST_F(ModifiedFixture, UnreadableFileIsReportedAndOthersAreSkipped) {
    FakeDocument broken, untitled, gone, same;
    broken.path = "/p/b.c";
    broken.readable = false;
    gone.path = "/p/gone.c";
    same.path = "/p/same.c";
    files[broken.path] = 500;
    files[same.path] = 100;
    prompt.Answer(PromptYes);
    check.Run({&broken, &untitled, &gone, &same}, prompt, times);
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[1].text, "/p/b.c");
    EXPECT_EQ(prompt.Messages()[1].caption, ": cannot open file");
    EXPECT_EQ(broken.kept, 100);
}

// An accepted focus sets the deadline to its own time plus 2000, so 11500 moves it from 12000 to
// 13500. Run resets it to 0, after which a focus is accepted however late it comes.
TEST_F(ModifiedFixture, FocusPostsOneCheckAndIgnoresLateFocusWhilePending) {
    EXPECT_TRUE(check.OnFocus(10000));
    EXPECT_EQ(check.Deadline(), 12000u);
    EXPECT_TRUE(check.OnFocus(11500)); // within 2000 ms: posts a further check
    EXPECT_EQ(check.Deadline(), 13500u);
    EXPECT_FALSE(check.OnFocus(13501)); // pending and past the deadline: ignored entirely
    EXPECT_EQ(check.Deadline(), 13500u);
    check.Run({}, prompt, times);
    EXPECT_EQ(check.Deadline(), 0u);
    EXPECT_TRUE(check.OnFocus(50000));
}

} // namespace
} // namespace qor
