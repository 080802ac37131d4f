// The Style Editor without its window: what it shows first, its File menu, saving and naming,
// the questions on close, the delayed re-read of typed text and the preview's marks.
#include "shell/dialogs/StyleEditorModel.h"

#include "common/TextHelpers.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "shell/editor/EditorControl.h"
#include "shell/menus/FrameDynamicMenus.h"
#include "shell/styles/BuiltinStyles.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/StyleTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qor {
namespace {

namespace editorCmd = StyleEditorCommand;

// Binary mode keeps CR LF visible, which the tests on saved line ends rely on. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Drops each CR, so that texts can be compared whatever line ends the control or the built-in text
// uses.
std::string WithoutCr(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

// Member order matters: the model holds on to the controls, prompt, chooser and timers, and the
// timers to the clock. Declaring the model last builds it after them and destroys it before them.
struct StyleEditor : ::testing::Test {
    std::string dir = ::qor::test::ScratchFolder();
    FakeEditorControl text;
    FakeEditorControl preview;
    ScriptedPrompt prompt;
    test::ScriptedFileChooser chooser;
    ManualClock clock;
    QueuedTimerHost timers{clock};
    StyleEditorModel model{text, preview, prompt, chooser, timers};

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + name, std::ios::binary) << bytes;
    }
    std::string Shown() const { return WithoutCr(text.ControlText()); }
    // The user typed: the text changes and the control reports a modification by the user.
    void Type(const std::string& newText) {
        // The text has to be in the control before the notification is sent, as with real typing,
        // where the report follows the change.
        text.SetText(newText);
        EditorNotification modified;
        modified.code = EditorNotify::Modified;
        // The 0x10 bit is what makes this an edit by the user. Without it the model starts no
        // timer, as EditsNotMadeByTheUserDoNotStartTheTimer shows.
        modified.modificationType = 0x10 | EditorModification::InsertText;
        model.OnTextNotification(modified);
    }
    // The clock moves first and the timers are pumped after it; the other way round they would
    // still see the old time. No real waiting is involved.
    void Elapse(uint64_t milliseconds) {
        clock.Advance(milliseconds);
        timers.Pump();
    }
    // Separators are written as 0, so one vector comparison covers the items, their order and the
    // grouping.
    std::vector<int> MenuIds() {
        std::vector<int> ids;
        for (const PopupItem& item : model.FileMenu())
            ids.push_back(item.kind == PopupItem::Kind::Separator ? 0 : item.id);
        return ids;
    }
};

TEST_F(StyleEditor, OpensWithTheChosenConfigurationOrTheFirstBuiltinOne) {
    // A leading '*' chooses a built-in configuration. Those show their title in brackets and leave
    // the current name empty, which is why saving one has to ask for a name.
    struct Case {
        const char* chosen;
        int resource;
        const char* title;
        const char* currentName;
    };
    const Case cases[] = {
        {"*Light", StyleResource::LightDefault, "Style Editor - [Light Default]", ""},
        {"*Dark", StyleResource::DarkDefault, "Style Editor - [Dark Default]", ""},
        {"", StyleResource::QorlanClassic, "Style Editor - [Qorlan Classic]", ""},
        // A file that cannot be read shows the first built-in text; the next Save still writes
        // under the file's name.
        {"missing", StyleResource::QorlanClassic, "Style Editor - [Qorlan Classic]", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Each case gets its own controls and model, which hide the fixture's; prompt, chooser and
        // timers are shared. The controls stand before the model so that they outlive it.
        FakeEditorControl text, preview;
        StyleEditorModel editor(text, preview, prompt, chooser, timers);
        editor.Open(c.chosen, dir);
        EXPECT_EQ(WithoutCr(text.ControlText()), WithoutCr(BuiltinStyleText(c.resource)));
        EXPECT_EQ(editor.Title(), c.title);
        EXPECT_EQ(editor.CurrentName(), c.currentName);
        EXPECT_TRUE(editor.Parsed());
        // Filling the control on opening must not count as an edit, or closing at once would ask
        // to save.
        EXPECT_FALSE(text.IsModified());
        EXPECT_EQ(WithoutCr(preview.ControlText()), WithoutCr(BuiltinStyleText(StyleResource::CSample)));
    }
}

TEST_F(StyleEditor, OpensAStyleFileUnderItsName) {
    // The file on disk carries the ".sec" extension, while the name passed in, the title and the
    // current name do without it. A file's title has no brackets.
    Write("mine.sec", "global.tabwidth=3\r\nstyle.cpp.0=bold\r\n");
    model.Open("mine", dir);
    EXPECT_EQ(Shown(), "global.tabwidth=3\nstyle.cpp.0=bold\n");
    EXPECT_EQ(model.Title(), "Style Editor - mine");
    EXPECT_EQ(model.CurrentName(), "mine");
}

TEST_F(StyleEditor, FileMenuListsNineteenOfTheFolderFilesInNameOrder) {
    model.Open("*Dark", dir);
    // Twenty files are written from the last to the first, so the expected order cannot come from
    // the order of creation. The padded zero makes name order equal number order.
    for (int i = 19; i >= 0; --i)
        Write("s" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".sec", "global.tabwidth=4\n");
    // "notes" sorts before "s00", so it would show up as the first file if other extensions were
    // listed.
    Write("notes.txt", "");
    const std::vector<PopupItem> items = model.FileMenu();
    std::vector<int> ids = MenuIds();
    // Seven fixed entries come first, so the files take the indexes 7 to 25 and "s19", the
    // twentieth, is left out. The ids count up from FirstFile in listing order.
    std::vector<int> expected = {editorCmd::Save, editorCmd::SaveAs, 0, 7205, 7202, 7201, 0};
    for (int i = 0; i < 19; ++i)
        expected.push_back(editorCmd::FirstFile + i);
    expected.insert(expected.end(), {0, editorCmd::Close});
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(items[3].text, "Qorlan Classic");
    EXPECT_EQ(items[7].text, "s00");
    EXPECT_EQ(items[25].text, "s18");

    // The id is a position in the listing: 18 is the nineteenth file, "s18". Choosing a file loads
    // it and leaves the editor open.
    EXPECT_EQ(model.Command(editorCmd::FirstFile + 18), StyleEditorEnd::Open);
    EXPECT_EQ(model.Title(), "Style Editor - s18");
    // An id behind the listing is ignored.
    EXPECT_EQ(model.Command(editorCmd::LastFile), StyleEditorEnd::Open);
    EXPECT_EQ(model.CurrentName(), "s18");
}

TEST_F(StyleEditor, WithoutStyleFilesTheMenuHasNoFileGroup) {
    model.Open("*Dark", dir);
    // The separator that would close the file group goes with it, so no two separators stand side
    // by side before Close.
    EXPECT_EQ(MenuIds(),
              (std::vector<int>{editorCmd::Save, editorCmd::SaveAs, 0, 7205, 7202, 7201, 0, editorCmd::Close}));
}

TEST_F(StyleEditor, SaveAsCutsTheNameAndAlwaysWritesIntoTheConfigurationFolder) {
    model.Open("*Light", dir);
    // Everything from the first dot is cut, so "my.style.sec" becomes "my", and the folder picked
    // in the chooser is dropped: the file is written as "my.sec" in the configuration folder.
    chooser.answer = "/somewhere/else/my.style.sec";
    EXPECT_EQ(model.Command(editorCmd::SaveAs), StyleEditorEnd::Open);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].folder, dir);
    EXPECT_EQ(chooser.requests[0].defaultExtension, "sec");
    EXPECT_TRUE(chooser.requests[0].confirmOverwrite);
    EXPECT_EQ(model.CurrentName(), "my");
    EXPECT_FALSE(std::filesystem::exists("/somewhere/else/my.style.sec"));

    // CR LF line ends, and the file parses back to the tree of the text shown.
    const std::string saved = ReadAll(dir + "my.sec");
    // The comparison is on raw bytes, so it fails for a lone LF as well as for a doubled CR.
    EXPECT_EQ(saved, LfToCrLf(WithoutCr(BuiltinStyleText(StyleResource::LightDefault))));
    StylePropertySet fromFile, fromResource;
    ASSERT_TRUE(test::ParseStyleText(fromFile, saved).accepted);
    ASSERT_TRUE(test::ParseStyleText(fromResource, BuiltinStyleText(StyleResource::LightDefault)).accepted);
    // The trees are compared as dumps. Both parses are asserted first, because equal dumps of
    // rejected texts would prove nothing.
    EXPECT_EQ(test::DumpStyleSet(fromFile), test::DumpStyleSet(fromResource));
}

TEST_F(StyleEditor, SaveAndApplyOfABuiltinConfigurationAsksForANameFirst) {
    model.Open("*Light", dir);
    // An empty answer is a cancelled chooser. Nothing is written, the editor stays open and the
    // chosen configuration is still the built-in one.
    chooser.answer.reset();
    EXPECT_EQ(model.Command(editorCmd::SaveAndApply), StyleEditorEnd::Open);
    EXPECT_EQ(chooser.requests.size(), 1u);
    EXPECT_TRUE(ListStyleFiles(dir).empty());
    EXPECT_EQ(model.ChosenName(), "*Light");

    // With a name given, the file is saved first and the editor then ends as applied. The chosen
    // name is now the file's, without '*', so the caller picks up the saved copy.
    chooser.answer = dir + "night.sec";
    EXPECT_EQ(model.Command(editorCmd::SaveAndApply), StyleEditorEnd::Applied);
    EXPECT_EQ(model.ChosenName(), "night");
    EXPECT_TRUE(std::filesystem::exists(dir + "night.sec"));
}

TEST_F(StyleEditor, SavingAfterChoosingAFileThatDoesNotParseWritesUnderThatFile) {
    Write("good.sec", "global.tabwidth=3\n");
    // "broken" sorts before "good" and so gets the first file id. Its second line holds the fault.
    Write("broken.sec", "global.tabwidth=8\nstyle.cpp.0=-\n");
    model.Open("good", dir);
    model.FileMenu();
    EXPECT_EQ(model.Command(editorCmd::FirstFile + 0), StyleEditorEnd::Open); // broken
    EXPECT_FALSE(model.Parsed());
    // Annotation lines count from zero, so 1 is the second line, right under the fault.
    EXPECT_EQ(text.Annotation(1), "31:2 Error: syntax error");
    EXPECT_EQ(model.Title(), "Style Editor - broken");
    model.Command(editorCmd::Save);
    // The current name has to follow the choice even though the parse failed. If it stayed on
    // "good", this Save would overwrite a good file with the broken text.
    EXPECT_EQ(ReadAll(dir + "good.sec"), "global.tabwidth=3\n");
    // A text that does not parse is saved as it stands; just its line ends become CR LF.
    EXPECT_EQ(ReadAll(dir + "broken.sec"), "global.tabwidth=8\r\nstyle.cpp.0=-\r\n");
}

TEST_F(StyleEditor, ClosingAskToSaveOnlyModifiedText) {
    // Each case lists the answers to queue, whether saving can succeed, how the editor must end
    // and whether the file must have changed.
    struct Case {
        const char* name;
        bool modified;
        std::vector<int> answers;
        bool folderWritable;
        StyleEditorEnd end;
        bool saved;
    };
    const Case cases[] = {
        {"unmodified closes at once", false, {}, true, StyleEditorEnd::Closed, false},
        {"cancel stays", true, {PromptCancel}, true, StyleEditorEnd::Open, false},
        {"no closes without saving", true, {PromptNo}, true, StyleEditorEnd::Closed, false},
        {"yes saves and closes", true, {PromptYes}, true, StyleEditorEnd::Closed, true},
        {"yes with a failed save stays", true, {PromptYes}, false, StyleEditorEnd::Open, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder that cannot be written is simply one that does not exist.
        const std::string folder = c.folderWritable ? ::qor::test::ScratchFolder() : dir + "absent/";
        Write("mine.sec", "global.tabwidth=3\n");
        // Copying into the absent folder fails by design; the error code takes the failure, where
        // the other overload would throw. Opening "mine" there still keeps the name, so the later
        // save aims at that folder and fails.
        std::error_code absent;
        std::filesystem::copy_file(dir + "mine.sec", folder + "mine.sec",
                                   std::filesystem::copy_options::overwrite_existing, absent);
        FakeEditorControl text, preview;
        // A prompt per case keeps answers and message counts from running over into the next one.
        ScriptedPrompt prompt;
        StyleEditorModel editor(text, preview, prompt, chooser, timers);
        editor.Open("mine", folder);
        // The test sends no notification here: the question on closing has to follow from the
        // control's modified state.
        if (c.modified)
            text.SetText("global.tabwidth=5\n");
        for (int answer : c.answers)
            prompt.Answer(answer);
        EXPECT_EQ(editor.Command(editorCmd::Close), c.end);
        // One message per queued answer: unmodified text asks nothing, and a failed save adds no
        // message of its own.
        EXPECT_EQ(prompt.Messages().size(), c.answers.size());
        if (!prompt.Messages().empty()) {
            EXPECT_EQ(prompt.Messages()[0].text, "Save modified configuration?");
            EXPECT_EQ(prompt.Messages()[0].caption, "Configuration modified");
            EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::YesNoCancel);
        }
        // The line ends tell the outcomes apart too: a saved file has CR LF, while an untouched
        // one keeps the bare LF it was written with.
        if (c.folderWritable) {
            EXPECT_EQ(ReadAll(folder + "mine.sec"), c.saved ? "global.tabwidth=5\r\n" : "global.tabwidth=3\n");
        }
    }
}

// Escape drops the changes without asking, unlike Close, and reports Cancelled so that the caller
// can tell the two apart.
TEST_F(StyleEditor, EscapeEndsWithCancelAndNoQuestion) {
    model.Open("*Light", dir);
    text.SetText("changed\n");
    EXPECT_EQ(model.Escape(), StyleEditorEnd::Cancelled);
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(StyleEditor, TypedTextIsReadAQuarterSecondAfterTheLastEdit) {
    model.Open("*Light", dir);
    std::string lines;
    // Eleven sound lines fill the indexes 0 to 10, so the faulty line added below has index 11.
    for (int i = 1; i <= 11; ++i)
        lines += "global.tabwidth=" + std::to_string(i) + "\n";
    Type(lines);
    // The second edit comes at 200 ms and starts the wait anew. The text is then due at 450 ms; a
    // wait counted from the first edit would end at 250 ms and have read the fault before the
    // check at 449 ms.
    Elapse(200);
    Type(lines + "style.cpp.0=-\n");
    Elapse(249);
    EXPECT_TRUE(model.Parsed()) << "read before the pause was over";
    Elapse(1);
    EXPECT_FALSE(model.Parsed());
    EXPECT_EQ(text.Annotation(11), "31:12 Error: syntax error");
    // The typed text stays as it was, still modified.
    EXPECT_EQ(Shown(), lines + "style.cpp.0=-\n");
    EXPECT_TRUE(text.IsModified());
    // The timer is gone once it has fired; the next edit has to set it again.
    EXPECT_FALSE(timers.IsTimerSet(&model, StyleEditorReparseTimer));

    // Reading a corrected text must also take away the old error mark, not just set the parsed
    // state.
    Type(lines);
    Elapse(250);
    EXPECT_TRUE(model.Parsed());
    EXPECT_EQ(text.Annotation(11), "");
}

TEST_F(StyleEditor, EditsNotMadeByTheUserDoNotStartTheTimer) {
    model.Open("*Light", dir);
    EditorNotification modified;
    modified.code = EditorNotify::Modified;
    // InsertText without the 0x10 bit that Type adds: a change made by the program. It must not
    // set off a delayed re-read.
    modified.modificationType = EditorModification::InsertText;
    model.OnTextNotification(modified);
    EXPECT_FALSE(timers.IsTimerSet(&model, StyleEditorReparseTimer));
}

TEST_F(StyleEditor, AsmSampleIsStyledWithTheAssemblerRules) {
    model.Open("*Light", dir);
    // The C sample is the one shown on opening, so this is the lexer the assembler sample has to
    // differ from.
    const int cLexer = preview.Lexer();
    model.ChooseSample(StyleSample::Asm);
    EXPECT_EQ(WithoutCr(preview.ControlText()), WithoutCr(BuiltinStyleText(StyleResource::AsmSample)));
    EXPECT_EQ(std::string(preview.GetLanguageName()), "asm");
    EXPECT_NE(preview.Lexer(), cLexer);
    EXPECT_EQ(preview.Annotation(6), "31:Annotation: Error");
    // Switching back has to restore the language along with the text, since both samples share one
    // preview control.
    model.ChooseSample(StyleSample::C);
    EXPECT_EQ(std::string(preview.GetLanguageName()), "cpp");
}

TEST_F(StyleEditor, DoubleClickMarksTheWordAndTypingClearsTheMarks) {
    model.Open("*Light", dir);
    // The three "int" start at 0, 7 and 14: the first line has thirteen characters, and its line
    // end sits at 13. Position 4 is the "a", which must stay unmarked.
    preview.SetText("int a; int b;\nint\n");
    // The selection is set by hand, standing in for the word a double click selects, and has to be
    // there before the notification arrives.
    preview.SetSelection(0, 3);
    EditorNotification click;
    click.code = EditorNotify::DoubleClick;
    model.OnPreviewNotification(click);
    EXPECT_TRUE(preview.IndicatorAt(EditorWordIndicator, 0));
    EXPECT_TRUE(preview.IndicatorAt(EditorWordIndicator, 7));
    EXPECT_TRUE(preview.IndicatorAt(EditorWordIndicator, 14));
    EXPECT_FALSE(preview.IndicatorAt(EditorWordIndicator, 4));

    EditorNotification typed;
    typed.code = EditorNotify::Modified;
    // In the preview an insert clears the marks without the 0x10 bit; the text pane's re-read
    // timer is the one that needs it.
    typed.modificationType = EditorModification::InsertText;
    model.OnPreviewNotification(typed);
    EXPECT_FALSE(preview.IndicatorAt(EditorWordIndicator, 0));
    EXPECT_FALSE(preview.IndicatorAt(EditorWordIndicator, 7));
}

TEST_F(StyleEditor, BracesAtTheCaretAreHighlighted) {
    model.Open("*Light", dir);
    // The brackets sit at 1, 3, 5 and 6. With the caret at 2 the brace just before it, at 1, is
    // taken, and its partner is the outer one at 6, past the nested pair.
    preview.SetText("f(a[1]);");
    EditorNotification update;
    update.code = EditorNotify::UpdateUI;
    preview.GotoPosition(2);
    model.OnPreviewNotification(update);
    EXPECT_EQ(preview.BraceHighlight(), std::make_pair(1, 6));
}

} // namespace
} // namespace qor
