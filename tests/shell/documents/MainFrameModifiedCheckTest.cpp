// The check for files changed outside Qorlan.
#include "shell/documents/MainFrameModifiedCheck.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <map>

namespace qor {
namespace {

// Runs the check for changed files against fake documents and a map that plays the disk. A test
// sets a document's kept time and the file's time, scripts the answers, runs the check and then
// looks at the messages, the kept time and the number of reloads. The same check object serves all
// runs of a test, so an answer given in one run shows its effect in the next. The focus test feeds
// in clock values and reads the deadline that decides whether a check is posted.
struct FakeDocument : WatchedDocumentIf {
    std::string path;
    // The baseline for every test: a file time of 100 means unchanged, 200 or more means changed
    // outside.
    int64_t kept = 100;
    bool readable = true;
    bool modified = false;
    int reloads = 0;
    std::string Path() const override { return path; }
    int64_t KeptTime() const override { return kept; }
    void SetKeptTime(int64_t time) override { kept = time; }
    bool IsModified() const override { return modified; }
    bool Reload() override {
        ++reloads;
        return readable;
    }
};

struct ModifiedFixture : ::testing::Test {
    std::map<std::string, int64_t> files;
    // Looks into the map at each call, so a test changes a file's time just by assigning to files.
    // A path that is not in the map fails to read, which stands for a deleted file.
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

TEST_F(ModifiedFixture, AnsweringNoAsksOnlyAfterTheNextChange) {
    FakeDocument doc;
    doc.path = "/p/m.c";
    files[doc.path] = 200;
    prompt.Answer(PromptNo);
    check.Run({&doc}, prompt, times);
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "/p/m.c : File has been modified outside Qorlan\nReload it ?");
    EXPECT_EQ(prompt.Messages()[0].caption, "File modified");
    // Answering No still takes over the new time. That is why the second run, with the file still
    // at 200, asks nothing.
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

// A reload drops the undo history, so edits it throws away are gone for good: the question says
// so and Enter keeps them.
TEST_F(ModifiedFixture, ModifiedDocumentIsWarnedOfLostEditsAndDefaultsToNo) {
    struct Case {
        bool modified;
        const char* text;
        PromptButtons buttons;
    };
    const Case cases[] = {
        {false, "/p/m.c : File has been modified outside Qorlan\nReload it ?", PromptButtons::YesNo},
        {true, "/p/m.c : File has been modified outside Qorlan\nYour unsaved changes to it will be lost.\nReload it ?",
         PromptButtons::YesNoDefaultNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modified);
        // A prompt of its own per case keeps Messages()[0] the question of this case.
        ScriptedPrompt asked;
        FakeDocument doc;
        doc.path = "/p/m.c";
        doc.modified = c.modified;
        files[doc.path] = 200;
        asked.Answer(PromptNo);
        check.Run({&doc}, asked, times);
        ASSERT_EQ(asked.Messages().size(), 1u);
        EXPECT_EQ(asked.Messages()[0].text, c.text);
        EXPECT_EQ(asked.Messages()[0].buttons, c.buttons);
        EXPECT_EQ(doc.reloads, 0);
    }
}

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
    // Only "/p/b.c" speaks up, with the question and then the failure. The untitled document has
    // an empty path, "gone" has no file time, and "same" matches its kept 100.
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[1].text, "/p/b.c");
    EXPECT_EQ(prompt.Messages()[1].caption, ": cannot open file");
    // The failed reload leaves the old time, which therefore still differs from the file's 500.
    EXPECT_EQ(broken.kept, 100);
}

TEST_F(ModifiedFixture, FocusPostsOneCheckAndIgnoresLateFocusWhilePending) {
    EXPECT_TRUE(check.OnFocus(10000));
    // The deadline is the time of the focus plus 2000 ms; the focus at 11500 moves it on to 13500.
    EXPECT_EQ(check.Deadline(), 12000u);
    EXPECT_TRUE(check.OnFocus(11500)); // within 2000 ms: posts a further check
    EXPECT_EQ(check.Deadline(), 13500u);
    EXPECT_FALSE(check.OnFocus(13501)); // pending and past the deadline: ignored entirely
    EXPECT_EQ(check.Deadline(), 13500u);
    // A run, even with no documents, clears the deadline to 0. Without that the focus at 50000
    // would count as late and be ignored.
    check.Run({}, prompt, times);
    EXPECT_EQ(check.Deadline(), 0u);
    EXPECT_TRUE(check.OnFocus(50000));
}

} // namespace
} // namespace qor
