// The find and replace dialogs' logic over the headless editor.
#include "shell/documents/FindReplaceController.h"
#include "platform/TextHistories.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/FakeEditorControl.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

struct Rig {
    FakeEditorControl editor;
    TextHistories histories;
    LastSearch last;
    ScriptedPrompt prompt;
    bool viewActive = true;

    FindToolsParts Parts() {
        // The editor is fetched through a function, so a controller already built notices when
        // `viewActive` changes. The parts refer to this rig's members, so the rig must outlive the
        // controller.
        return {[this] { return viewActive ? static_cast<IEditorControl*>(&editor) : nullptr; }, histories.find,
                histories.replace, last, prompt};
    }
    std::string Text() {
        std::string text;
        editor.GetTextString(text);
        return text;
    }
};

DocReplaceController::Form ReplaceForm(std::string text, std::string replacement, bool inSelection = false) {
    DocReplaceController::Form form;
    form.text = std::move(text);
    form.replacement = std::move(replacement);
    form.inSelection = inSelection;
    return form;
}

} // namespace

TEST(FindReplaceController, SelectionIntoFindWhat) {
    Rig rig;
    rig.editor.SetText("alpha beta\ngamma");
    rig.editor.SetSelection(0, 5);
    EXPECT_EQ(SelectionForSearchField(&rig.editor), std::optional<std::string>("alpha"));
    // The range runs over the line end at position 10. A search text has to fit on one line, so
    // such a selection is not offered, and neither is an empty one.
    rig.editor.SetSelection(6, 13); // "beta\nga"
    EXPECT_EQ(SelectionForSearchField(&rig.editor), std::nullopt);
    rig.editor.SetSelection(3, 3);
    EXPECT_EQ(SelectionForSearchField(&rig.editor), std::nullopt);
    EXPECT_EQ(SelectionForSearchField(nullptr), std::nullopt);
}

TEST(FindReplaceController, FindNextStoresTheLastSearch) {
    Rig rig;
    rig.editor.SetText("one two one two");
    DocFindController find(rig.Parts());
    DocFindController::Form form;
    form.text = "two";
    form.matchCase = true;
    find.Next(form);
    // The search starts at 0, and the first "two" begins at 4.
    EXPECT_EQ(rig.editor.GetSelectionStart(), 4);
    EXPECT_EQ(rig.last.kind, 1);
    EXPECT_EQ(rig.last.text, "two");
    // `matchCase` alone gives 0x4. The stored search keeps the flags with the text.
    EXPECT_EQ(rig.last.flags, 0x4u);
    EXPECT_EQ(HistoryTexts(rig.histories.find), std::vector<std::string>{"two"});
    // Backwards from the match.
    form.backward = true;
    form.text = "one";
    // Searching back from the match at 4 finds "one" at 0, not the one at 8. The new text goes to
    // the front of the history.
    find.Next(form);
    EXPECT_EQ(rig.editor.GetSelectionStart(), 0);
    EXPECT_EQ(HistoryTexts(rig.histories.find), (std::vector<std::string>{"one", "two"}));
    // An empty text searches nothing and stays out of the history.
    form.text.clear();
    find.Next(form);
    EXPECT_EQ(rig.histories.find.Size(), 2u);
    rig.viewActive = false;
    form.text = "two";
    find.Next(form);
    EXPECT_EQ(rig.histories.find.Size(), 2u);
}

TEST(FindReplaceController, ReplaceWithNothingSelectedMovesToTheNextMatch) {
    Rig rig;
    rig.editor.SetText("cat dog cat");
    rig.editor.GotoPosition(1);
    DocReplaceController replace(rig.Parts());
    // The caret is inside the first "cat" with nothing selected, so there is no match to replace.
    // The call only searches on from 1 and selects the match at 8. The replacement is not
    // remembered, as it was not used.
    replace.Replace(ReplaceForm("cat", "cow"));
    EXPECT_EQ(rig.Text(), "cat dog cat");
    EXPECT_EQ(rig.editor.GetSelectionStart(), 8);
    EXPECT_TRUE(rig.histories.replace.Empty());
}

TEST(FindReplaceController, ReplaceGoesOnAfterTheInsertedText) {
    Rig rig;
    rig.editor.SetText("ab x ab");
    rig.editor.SetSelection(0, 2);
    DocReplaceController replace(rig.Parts());
    // The replacement holds the search text: the next match is the old second one.
    replace.Replace(ReplaceForm("ab", "xxab"));
    EXPECT_EQ(rig.Text(), "xxab x ab");
    // The inserted "xxab" holds a match at 2, and searching from there would replace it over and
    // over. The search goes on from 4, after the inserted text, and finds the old second match,
    // moved from 5 to 7.
    EXPECT_EQ(rig.editor.GetSelectionStart(), 7);
    EXPECT_EQ(HistoryTexts(rig.histories.replace), std::vector<std::string>{"xxab"});
    EXPECT_EQ(HistoryTexts(rig.histories.find), std::vector<std::string>{"ab"});
}

TEST(FindReplaceController, ReplaceAllWithAnEmptyTextDoesNothing) {
    Rig rig;
    rig.editor.SetText("a a a");
    DocReplaceController replace(rig.Parts());
    // An empty text ends the call before anything is stored, so both histories stay empty. The
    // second call returns the number of replacements, 3.
    EXPECT_EQ(replace.ReplaceAll(ReplaceForm("", "b")), 0);
    EXPECT_EQ(rig.Text(), "a a a");
    EXPECT_TRUE(rig.histories.find.Empty());
    EXPECT_TRUE(rig.histories.replace.Empty());
    EXPECT_EQ(replace.ReplaceAll(ReplaceForm("a", "b")), 3);
    EXPECT_EQ(rig.Text(), "b b b");
    EXPECT_EQ(HistoryTexts(rig.histories.replace), std::vector<std::string>{"b"});
}

TEST(FindReplaceController, InSelectionOnly) {
    // The first flag of a form limited to the selection disables Next and Replace, but Previous
    // stays available.
    const DocReplaceController::Buttons on = DocReplaceController::ButtonsFor(true);
    EXPECT_FALSE(on.next);
    EXPECT_FALSE(on.replace);
    EXPECT_TRUE(on.previous);
    const DocReplaceController::Buttons off = DocReplaceController::ButtonsFor(false);
    EXPECT_TRUE(off.next && off.previous && off.replace);

    Rig rig;
    rig.editor.SetText("a a a a a");
    DocReplaceController replace(rig.Parts());
    rig.editor.SetSelection(4, 4);
    replace.NextMatch(ReplaceForm("a", "b", true));
    EXPECT_EQ(rig.editor.GetSelectionStart(), 4); // Next does nothing
    // Next is ignored here and is not a failed search, so there is no beep.
    EXPECT_EQ(rig.prompt.Beeps(), 0);
    replace.PreviousMatch(ReplaceForm("a", "b", true));
    EXPECT_EQ(rig.editor.GetSelectionStart(), 2); // Previous still searches back

    // The matches stand at 0, 2, 4, 6 and 8. The range 2 to 7 holds three of them, and the first
    // and last stay "a".
    rig.editor.SetSelection(2, 7);
    EXPECT_EQ(replace.ReplaceAll(ReplaceForm("a", "b", true)), 3);
    EXPECT_EQ(rig.Text(), "a b b b a");
}

TEST(FindReplaceController, FailedSearchBeeps) {
    Rig rig;
    rig.editor.SetText("abc");
    DocReplaceController replace(rig.Parts());
    // Each failed search beeps once, in either direction, which makes two.
    replace.NextMatch(ReplaceForm("zz", ""));
    replace.PreviousMatch(ReplaceForm("zz", ""));
    EXPECT_EQ(rig.prompt.Beeps(), 2);
    // Each switch that is on adds its own bit: 0x2, 0x4 and 0x00200000 together give 0x00200006.
    // The last one is off and adds nothing.
    EXPECT_EQ(DocReplaceController::SearchFlags({"x", "", true, true, true, false}), 0x00200006u);
}
