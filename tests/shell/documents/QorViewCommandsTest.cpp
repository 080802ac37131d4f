// The source view's context menu over a fake editor (the word under the mouse, the include name,
// the watch expression the frame qualifies) and the commands it and the view carry out.
#include "SourceViewTestSupport.h"
#include "tests/shell/support/RecordingViewCommands.h"

#include <filesystem>

namespace qor {
namespace {

// Menus and commands run here without a window: MenuAt builds the context menu at a text cell, Run
// calls a registered handler directly, and the recorder notes what reaches the frame. The
// constructor hooks the recorder into the shared context before a test opens its document.
class SourceViewCommands : public test::SourceViewWorld {
protected:
    SourceViewCommands() { context.commands = &commands; }

    // The window point of a byte column of a line (the fake's 8 x 16 pixel cells).
    std::vector<PopupItem> MenuAt(CQorDoc& document, int line, int column) {
        FakeEditorControl& e = Editor(document);
        int margins = 0;
        for (int m = 0; m < 5; ++m)
            margins += e.MarginWidth(m);
        return View(document).ContextMenuAt(margins + column * 8 + 2, line * 16 + 4);
    }
    bool Run(CQorDoc& document, int id) {
        // The handler is called without asking its update rule, so a command that would be greyed
        // out still runs. False means that no handler is registered for the id.
        const CommandHandler* handler = View(document).Commands().FindHandler(CommandId(id));
        if (!handler)
            return false;
        (*handler)(CommandId(id));
        return true;
    }
    static bool Offers(const std::vector<PopupItem>& menu, const std::string& text) {
        return std::any_of(menu.begin(), menu.end(), [&](const PopupItem& item) { return item.text == text; });
    }

    test::RecordingViewCommands commands;
};

TEST_F(SourceViewCommands, OpenFileFindsTheIncludeBesideTheDocumentOrInTheIncludeFolders) {
    CQorDoc& main = Open("main.c", "#include <stdio.h>\nint x;\n");
    // Column 12 is the "d" of stdio.h, which starts at column 10. The item is offered although no
    // such file exists yet; the search happens when the command runs.
    const std::vector<PopupItem> menu = MenuAt(main, 0, 12);
    EXPECT_TRUE(Offers(menu, "Open File stdio.h"));
    EXPECT_EQ(commands.calls, std::vector<std::string>{"menu line 0"});

    // Nowhere: the user is told.
    commands.calls.clear();
    ASSERT_TRUE(Run(main, SourceMenuId::OpenIncludeFile));
    EXPECT_TRUE(commands.calls.empty());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Cannot open file stdio.h");

    // In an include folder.
    const std::string inc = dir + "inc/";
    std::filesystem::create_directories(inc);
    Write("inc/stdio.h", "");
    // The first folder does not exist, so the search has to go on to the second one.
    commands.includeFolders = {dir + "none/", inc};
    ASSERT_TRUE(Run(main, SourceMenuId::OpenIncludeFile));
    EXPECT_EQ(commands.calls, std::vector<std::string>{"open " + inc + "stdio.h"});

    // Beside the document first.
    Write("stdio.h", "");
    // The recorder is emptied because the comparison below is with the whole list of calls, and
    // the earlier open is still in it.
    commands.calls.clear();
    ASSERT_TRUE(Run(main, SourceMenuId::OpenIncludeFile));
    EXPECT_EQ(commands.calls, std::vector<std::string>{"open " + dir + "stdio.h"});
}

TEST_F(SourceViewCommands, TheWordBecomesTheQualifiedWatchExpressionUnlessItIsTooLong) {
    const std::string longName(50, 'n');
    CQorDoc& doc = Open("a.c", "int count;\nint " + longName + ";\n");
    commands.localFunction = "main";
    EXPECT_TRUE(Offers(MenuAt(doc, 0, 6), "Add count@main to Watch"));
    EXPECT_EQ(View(doc).WatchExpression(), "count@main");
    ASSERT_TRUE(Run(doc, SourceMenuId::AddToWatch));
    ASSERT_TRUE(Run(doc, SourceMenuId::MemoryView));
    ASSERT_TRUE(Run(doc, SourceViewCommand::NewMemoryView));

    // Fifty characters keep the expression before, which is not qualified twice.
    commands.calls.clear();
    EXPECT_TRUE(Offers(MenuAt(doc, 1, 6), "Add count@main to Watch"));
    EXPECT_TRUE(Offers(MenuAt(doc, 1, 6), "Find " + longName + " in all project files"));
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"menu line 1", "menu line 1"}));
}

TEST_F(SourceViewCommands, MemoryViewCommandsTakeTheSelectionWhileASessionRuns) {
    CQorDoc& doc = Open("a.c", "int count;\n");
    ASSERT_TRUE(Run(doc, SourceViewCommand::MemoryView));
    // Bytes 4 up to 9, the end excluded, are "count". Before this, with nothing selected, the
    // command asked for the default view.
    Editor(doc).SetSelection(4, 9);
    ASSERT_TRUE(Run(doc, SourceViewCommand::AdditionalMemoryView));
    ASSERT_TRUE(Run(doc, SourceMenuId::MemoryView));
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"recent memory view <default>", "new memory view count",
                                                        "recent memory view count"}));
    // The same object goes through the rule twice, so the rule must also set the enabled state
    // back to true, not merely clear it.
    CommandUi ui(SourceViewCommand::MemoryView);
    (*View(doc).Commands().FindUpdateRule(SourceViewCommand::MemoryView))(ui);
    EXPECT_FALSE(ui.Enabled());
    commands.session = true;
    (*View(doc).Commands().FindUpdateRule(SourceViewCommand::MemoryView))(ui);
    EXPECT_TRUE(ui.Enabled());
}

TEST_F(SourceViewCommands, NoMenuOutsideTheTextAndEscClosesTheListThenTheTip) {
    CQorDoc& doc = Open("a.s", "x\n");
    EXPECT_TRUE(MenuAt(doc, 5, 0).empty());
    FakeEditorControl& e = Editor(doc);
    // The tip and the list are up together, which shows that one Escape closes just one of them,
    // the list first.
    e.CallTipShow(0, "tip");
    e.AutoCShow(0, "a\nb");
    ASSERT_TRUE(Run(doc, SourceViewCommand::Escape));
    EXPECT_FALSE(e.AutoCActive());
    EXPECT_TRUE(e.CallTipActive());
    ASSERT_TRUE(Run(doc, SourceViewCommand::Escape));
    EXPECT_FALSE(e.CallTipActive());
}

} // namespace
} // namespace qor
