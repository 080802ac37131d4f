// The built-in Dark configuration applied to real editor controls: an assembler view takes its
// tab width and the default style's colours, a C view passes style 28 on to the known-symbol
// substyle. A picture of the assembler view goes to the test output folder.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "shell/editor/StyleApplier.h"
#include "shell/editor/StyleLoad.h"
#include "shell/styles/BuiltinStyles.h"
#include "shell/wx/editor/WxEditorControl.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace qor {
namespace {

// Puts one editor control in a frame and loads the dark style set. Each test then fills in a
// sample text, picks the lexer by file name and applies the set for the language the editor
// reports.
class EditorStyleSmoke : public testing::Test {
protected:
    void SetUp() override {
        if (!::qor::test::WxAvailable())
            GTEST_SKIP() << "no display";
        frame_ = new wxFrame(nullptr, wxID_ANY, "styles", wxDefaultPosition, wxSize(560, 360));
        // The control needs its parent window first, and Init runs on the created control before
        // any style is applied.
        ASSERT_TRUE(editor_.Create(frame_, 10000, wxPoint(0, 0), frame_->GetClientSize()));
        editor_.Init();
        frame_->Show();
        ::qor::test::SettleWx();
        ASSERT_TRUE(LoadStyleResource(set_, StyleResource::DarkDefault, nullptr));
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no frame was made.
        if (frame_)
            frame_->Destroy();
        ::qor::test::SettleWx();
    }

    // Held as a plain pointer because wxWidgets deletes the window itself after Destroy.
    wxFrame* frame_ = nullptr;
    WxEditorControl editor_;
    StylePropertySet set_;
};

TEST_F(EditorStyleSmoke, DarkOnAnAssemblerView) {
    editor_.SetText(BuiltinStyleText(StyleResource::AsmSample));
    ASSERT_TRUE(editor_.SetLexerForFile("sample.s"));
    // The lexer has to be set before this line, because the editor's language name selects which
    // properties of the set apply.
    EXPECT_TRUE(ApplyEditorProperties(set_, editor_, editor_.GetLanguageName()));
    editor_.Colourise();
    ::qor::test::SettleWx();
    wxStyledTextCtrl* c = editor_.Control();
    EXPECT_EQ(c->GetTabWidth(), 6);
    EXPECT_EQ(c->GetIndent(), 6);
    EXPECT_EQ(c->StyleGetForeground(wxSTC_STYLE_DEFAULT), wxColour(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(c->StyleGetBackground(wxSTC_STYLE_DEFAULT), wxColour(0x22, 0x22, 0x22));
    EXPECT_EQ(c->StyleGetFaceName(wxSTC_STYLE_DEFAULT), "Consolas"); // as written; fontconfig substitutes
    // The fractional size counts hundredths of a point, so 940 is 9.4 points.
    EXPECT_EQ(c->StyleGetSizeFractional(wxSTC_STYLE_DEFAULT), 940);
    EXPECT_EQ(c->StyleGetBackground(1), wxColour(0x22, 0x22, 0x22)); // copied from the default
    // Style 1 sets its own foreground over the background it took from the default style, so both
    // layers are checked.
    EXPECT_EQ(c->StyleGetForeground(1), wxColour(0x00, 0x99, 0x00));
    EXPECT_EQ(c->GetMarginWidth(2), 16);
    EXPECT_TRUE(c->GetCaretLineVisible());
    EXPECT_EQ(c->GetCaretLineBackground(), wxColour(0x55, 0x55, 0x55));
    EXPECT_GT(c->GetMarginWidth(0), 6 * 4);
    EXPECT_EQ(c->GetEOLMode(), wxSTC_EOL_LF);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame_, ::qor::test::ScratchRoot() + "editor-style-dark-asm.png", error)) << error;
}

TEST_F(EditorStyleSmoke, DarkOnACViewReachesTheKnownSymbols) {
    editor_.SetText(BuiltinStyleText(StyleResource::CSample));
    ASSERT_TRUE(editor_.SetLexerForFile("sample.c"));
    EXPECT_TRUE(ApplyEditorProperties(set_, editor_, editor_.GetLanguageName()));
    wxStyledTextCtrl* c = editor_.Control();
    // The same set gave the assembler view a width of 6, so the 4 here shows that the value is
    // chosen per language.
    EXPECT_EQ(c->GetTabWidth(), 4);
    // The substyle number is used as a style index below, so a negative one must stop the test
    // here.
    ASSERT_GE(editor_.KnownSymbolSubstyle(), 0);
    EXPECT_EQ(c->StyleGetBackground(editor_.KnownSymbolSubstyle()), wxColour(0x33, 0x33, 0x33));
    EXPECT_EQ(c->StyleGetForeground(editor_.KnownSymbolSubstyle()), wxColour(0x88, 0x88, 0xFF));
}

} // namespace
} // namespace qor
