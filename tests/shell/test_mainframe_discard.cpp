// Closing documents with changes asks first.
#include "tests/platform/support/ScriptedPrompt.h"
#include "shell/DiscardChanges.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Both results matter here: the call returns true, and the prompt has recorded no message.
TEST(DiscardChanges, UnmodifiedDocumentsCloseWithoutAQuestion) {
  ScriptedPrompt prompt;
  std::vector<ClosingDocument> documents = {{"a.s", false}, {"Untitled", false}};
  EXPECT_TRUE(MayDiscardChanges(documents, prompt));
  // With no documents at all the answer is also yes, again without a question.
  EXPECT_TRUE(MayDiscardChanges({}, prompt));
  EXPECT_TRUE(prompt.Messages().empty());
}

TEST(DiscardChanges, EachModifiedDocumentIsAskedAboutUntilOneIsKept) {
  struct Case {
    std::vector<int> answers;
    bool mayClose;
    size_t asked;
  } cases[] = {
      {{PromptYes, PromptYes}, true, 2},
      {{PromptNo}, false, 1},               // the first kept document ends the questions
      {{PromptYes, PromptNo}, false, 2},
      {{}, false, 1},                       // a box closed without an answer keeps the text
  };
  // The unmodified b.s stands between two modified documents, so the second question must skip it
  // and name c.s.
  std::vector<ClosingDocument> documents = {{"Untitled", true}, {"b.s", false}, {"c.s", true}};
  for (const Case& c : cases) {
    ScriptedPrompt prompt;
    // Answers are queued before the call. With Yes then No, Untitled may go, c.s is kept, and the
    // result is false after two questions.
    for (int answer : c.answers) prompt.Answer(answer);
    EXPECT_EQ(MayDiscardChanges(documents, prompt), c.mayClose);
    // This has to stop the test on a mismatch, because the lines below index into the messages.
    ASSERT_EQ(prompt.Messages().size(), c.asked);
    EXPECT_EQ(prompt.Messages()[0].text, "Untitled has been modified.\nDiscard the changes?");
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::YesNo);
    if (c.asked > 1) {
      EXPECT_EQ(prompt.Messages()[1].text, "c.s has been modified.\nDiscard the changes?");
    }
  }
}

} // namespace
} // namespace qor
