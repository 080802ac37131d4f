// The frame's current style configuration: choosing it by key or file, keeping the old one
// when a choice fails, and applying it to open and new views with their languages.
#include "shell/documents/ActiveEditStyle.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/StyleTestSupport.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qor {
namespace {

namespace msg = EditorMessage;
using test::LastSent;

// `windows` starts without a style, so a new view is styled on opening only in tests that set
// `windows.editStyle`. The others must apply the style themselves.
struct EditStyle : ::testing::Test {
    std::string dir = ::qor::test::ScratchFolder();
    test::RecordingDocumentFrame frame;
    ScriptedPrompt prompt;
    test::FaultySourceFiles files;
    test::ScriptedViewDialogs dialogs;
    test::FakeDocumentWindows windows{files, prompt, dialogs};
    CQorMultiDocTemplate documents{frame, windows, prompt, files};
    ActiveEditStyle style;
    std::vector<std::string> traced;

    bool Select(const std::string& name) {
        // A name with a leading star picks a built-in style. Any other is looked up in `dir` as a
        // file with ".sec" added. Parse errors go to the callback, which collects them in
        // `traced`.
        return style.Select(name, dir, [this](const std::string& line) { traced.push_back(line); });
    }
    FakeEditorControl& Open(const std::string& name) {
        std::ofstream(dir + name, std::ios::binary) << "x\r\n";
        CQorDoc* document = documents.OpenDocumentFile(dir + name);
        EXPECT_NE(document, nullptr);
        return windows.Editor(*document);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir + name, std::ios::binary) << text;
    }
};

TEST_F(EditStyle, BuiltinKeysAndFiles) {
    EXPECT_TRUE(Select("*Dark"));
    EXPECT_EQ(style.Name(), "*Dark");
    // Built-in keys must match in full; beginning with "*Dark" is not enough.
    EXPECT_FALSE(Select("*Darker"));
    EXPECT_FALSE(Select("missing"));
    EXPECT_EQ(style.Name(), "*Dark");
    Write("mine.sec", "style.cpp.0=bold\r\nglobal.tabwidth=3\r\n");
    EXPECT_TRUE(Select("mine"));
    EXPECT_EQ(style.Name(), "mine");
    // The two failed choices left no trace either. Only a file that is found but cannot be parsed
    // reports an error.
    EXPECT_TRUE(traced.empty());
}

TEST_F(EditStyle, FailedParseKeepsTheCurrentConfiguration) {
    ASSERT_TRUE(Select("*Qorlan"));
    // The first line is valid and the second is not, so a parser that applied settings as it read
    // would already have changed the tab width to 8.
    Write("broken.sec", "global.tabwidth=8\nstyle.cpp.0=-\n");
    EXPECT_FALSE(Select("broken"));
    // The message begins with the number of the faulty line, counted from 1.
    EXPECT_EQ(traced, std::vector<std::string>{"2 Error: syntax error"});
    EXPECT_EQ(style.Name(), "*Qorlan");
    FakeEditorControl& editor = Open("a.c");
    style.ApplyTo(editor);
    EXPECT_EQ(LastSent(editor, msg::SetTabWidth, 4), 0);
    // -1 means that no such message was sent. The width is still 4, from the style chosen before
    // the failed one.
    EXPECT_EQ(LastSent(editor, msg::SetTabWidth, 8), -1);
}

TEST_F(EditStyle, NewViewsTakeTheirLanguage) {
    windows.editStyle = &style;
    FakeEditorControl& before = Open("early.c");
    // The style is consulted when a view opens. Choosing one later does not reach back to this
    // view by itself.
    EXPECT_TRUE(before.SentMessages().empty()); // nothing chosen yet
    ASSERT_TRUE(Select("*Dark"));
    FakeEditorControl& assembler = Open("prog.s");
    FakeEditorControl& c = Open("main.c");
    // The file extension decides the language, and the same style gives assembler a tab width of 6
    // and C a width of 4.
    EXPECT_EQ(LastSent(assembler, msg::SetTabWidth, 6), 0);
    EXPECT_EQ(LastSent(c, msg::SetTabWidth, 4), 0);
}

TEST_F(EditStyle, AppliedToEveryOpenView) {
    FakeEditorControl& a = Open("one.s");
    FakeEditorControl& b = Open("two.c");
    ASSERT_TRUE(Select("*Dark"));
    // Both views were opened before a style was chosen and `windows.editStyle` is not set, so this
    // call is the only way the style can reach them.
    style.ApplyToViews(documents);
    EXPECT_EQ(LastSent(a, msg::SetTabWidth, 6), 0);
    EXPECT_EQ(LastSent(b, msg::SetTabWidth, 4), 0);
    EXPECT_EQ(LastSent(b, msg::StyleSetBack, EditorStyle::Default), 0x222222);
}

TEST_F(EditStyle, NewLanguageAppliesAgain) {
    windows.editStyle = &style;
    ASSERT_TRUE(Select("*Dark"));
    FakeEditorControl& editor = Open("notes.c");
    // Opening the file already sent the C settings. They are cleared so that what is found below
    // comes from the language change alone.
    editor.ClearSentMessages();
    CScintillamfcView& view = *documents.Documents().front()->GetFirstView();
    view.UpdateLexerForPath(dir + "notes.s");
    EXPECT_EQ(LastSent(editor, msg::SetTabWidth, 6), 0);
    editor.ClearSentMessages();
    // An extension without a language sends nothing, so the view keeps the assembler settings it
    // has.
    view.UpdateLexerForPath(dir + "notes.unknown");
    EXPECT_TRUE(editor.SentMessages().empty());
}

} // namespace
} // namespace qor
