/*
 * Puts a WxEditorControl in a real window and checks text, search, styling, mouse, call tip and
 * marker behaviour against the underlying wxStyledTextCtrl. The fixture builds a new frame and
 * control for each test, and mouse input is made up and handed straight to the control's event
 * handler. What the editor reports comes back through a listener local to the test, which is
 * attached before the action and detached before it goes out of scope. Many checks turn on two
 * ways of counting: a file holds one byte per character, while the control stores a high byte such
 * as E9 as two.
 */
#include "WxTestApp.h"

#include "shell/editor/EditorLexerChoice.h"
#include "shell/wx/editor/WxEditorControl.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Keeps only the notifications whose code equals the chosen one, so counts in a test are not upset
// by others. Set the code before attaching it.
class Recorder : public IEditorListener {
public:
    void OnEditorNotification(const EditorNotification& n) override {
        if (n.code == code)
            seen.push_back(n);
    }
    int code = 0;
    std::vector<EditorNotification> seen;
};

class WxEditor : public testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp with frame_ still null and the test body is not run, but TearDown
        // is, hence its null check.
        if (!::qor::test::WxAvailable())
            GTEST_SKIP() << "no display";
        // With a path that ends in a separator, parent_path() only drops the separator: "/t/x/"
        // becomes "/t/x".
        dir_ = fs::path(::qor::test::ScratchFolder()).parent_path();
        frame_ = new wxFrame(nullptr, wxID_ANY, "editor", wxDefaultPosition, wxSize(480, 320));
        ASSERT_TRUE(editor_.Create(frame_, 10000, wxPoint(0, 0), frame_->GetClientSize()));
        editor_.Init();
        frame_->Show();
        ::qor::test::SettleWx();
    }

    void TearDown() override {
        // Destroying a top-level window only queues its deletion, so events must be processed
        // afterwards. The control goes with its frame, while editor_ lives on until the fixture
        // object is destroyed.
        if (frame_)
            frame_->Destroy();
        ::qor::test::SettleWx();
    }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // Returns the text in the control's own encoding, not as file bytes, so the tests compare it
    // only for ASCII text. The length is passed explicitly because the text may contain zero
    // bytes.
    std::string ControlBytes() {
        wxStyledTextCtrl* c = editor_.Control();
        const wxCharBuffer text = c->GetTextRangeRaw(0, c->GetLength());
        return std::string(text.data(), static_cast<std::size_t>(c->GetLength()));
    }

    // Calls the handlers synchronously with client coordinates, so the result can be checked as
    // soon as it returns and the real pointer plays no part.
    void Mouse(wxEventType type, int x, int y, bool ctrl = false) {
        wxMouseEvent event(type);
        event.SetEventObject(editor_.Control());
        event.m_x = x;
        event.m_y = y;
        event.m_controlDown = ctrl;
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        editor_.Control()->GetEventHandler()->ProcessEvent(event);
    }

    fs::path dir_;
    wxFrame* frame_ = nullptr;
    WxEditorControl editor_;
};

TEST_F(WxEditor, CrLfFileHoldsLineFeedsOnlyAndSavesBackIdentical) {
    const std::string bytes = "first\r\nsecond\r\n\r\nlast\r\n";
    ::qor::test::WriteFileBytes(Path("a.s"), bytes);
    ASSERT_TRUE(editor_.LoadFile(Path("a.s")));
    // Four CR bytes are gone: 23 bytes in the file, 19 in the control. Saving has to put them
    // back.
    EXPECT_EQ(ControlBytes(), "first\nsecond\n\nlast\n");
    EXPECT_EQ(editor_.Control()->GetEOLMode(), wxSTC_EOL_LF);
    // Loading, line end conversion included, must not count as an edit.
    EXPECT_FALSE(editor_.IsModified());
    ASSERT_TRUE(editor_.SaveFile(Path("b.s")));
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("b.s")), bytes);
}

TEST_F(WxEditor, EveryByteSurvivesTheRealControl) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        // CR and LF are left out because they would split the line or be converted; the other 254
        // values, zero included, stay on one line.
        if (b != '\n' && b != '\r')
            bytes.push_back(static_cast<char>(b));
    }
    // The right side is built before the append, so this gives the same 254 bytes on two lines,
    // 510 bytes in all.
    bytes += "\r\n" + bytes;
    ::qor::test::WriteFileBytes(Path("all.i24"), bytes);
    ASSERT_TRUE(editor_.LoadFile(Path("all.i24")));
    EXPECT_EQ(editor_.Control()->GetLineCount(), 2);
    // Typing at the end and taking it back again leaves the text as loaded.
    editor_.Control()->DocumentEnd();
    editor_.Control()->AddText("x");
    editor_.Control()->Undo();
    ASSERT_TRUE(editor_.SaveFile(Path("all.i24")));
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("all.i24")), bytes);
}

TEST_F(WxEditor, LexerByExtension) {
    // A name without an extension is refused and leaves the null lexer; the upper-case S below
    // shows that case does not matter.
    EXPECT_FALSE(editor_.SetLexerForFile("MAKEFILE"));
    EXPECT_EQ(editor_.Control()->GetLexer(), wxSTC_LEX_NULL);
    EXPECT_TRUE(editor_.SetLexerForFile("x.S"));
    EXPECT_EQ(editor_.Control()->GetLexer(), wxSTC_LEX_ASM);
    EXPECT_EQ(editor_.GetLanguageName(), "asm");
    EXPECT_TRUE(editor_.SetLexerForFile("x.i24"));
    EXPECT_EQ(editor_.Control()->GetLexer(), wxSTC_LEX_ASM);
    // Both languages share one Scintilla lexer, so only the language name tells them apart.
    EXPECT_EQ(editor_.GetLanguageName(), "wyx");
    EXPECT_EQ(editor_.Control()->GetProperty("fold.at.else"), "1");
}

TEST_F(WxEditor, ReplaceAllInSelectionStaysInTheSelection) {
    editor_.SetText("a a a a");
    editor_.SetSelection(2, 5);
    // The selection covers the matches at 2 and 4. The first replacement moves the second match to
    // 6, past the old end of 5, so the end must grow with each replacement, from 5 to 9. The
    // search must also resume after the inserted text, which itself contains "a".
    EXPECT_EQ(editor_.ReplaceAll("a", "aaa", true), 2);
    EXPECT_EQ(ControlBytes(), "a aaa aaa a");
    EXPECT_EQ(editor_.GetSelectedText(), "aaa aaa");

    // The match at the very end of the selection, with high bytes on the way.
    editor_.SetText("\xE9\xE9 ab ab ab");
    // Byte columns 3 to 8 cover "ab ab". The two high bytes before them take two positions each in
    // the control, so the selection runs from 5 to 10 there.
    editor_.SetSelection(editor_.PositionFromByteColumn(0, 3), editor_.PositionFromByteColumn(0, 8));
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xC0 escape.
    EXPECT_EQ(editor_.ReplaceAll("ab",
                                 "a\xC0"
                                 "b",
                                 true),
              2);
    std::string text;
    ASSERT_TRUE(editor_.GetTextString(text));
    EXPECT_EQ(text, "\xE9\xE9 a\xC0"
                    "b a\xC0"
                    "b ab");
    EXPECT_EQ(editor_.GetSelectedText(), "a\xC0"
                                         "b a\xC0"
                                         "b");
}

TEST_F(WxEditor, FindForwardPastTheLastMatchKeepsTheCaret) {
    editor_.SetText("abc x abc y");
    EXPECT_TRUE(editor_.FindForward("abc"));
    EXPECT_TRUE(editor_.FindForward("abc"));
    EXPECT_EQ(editor_.GetSelectionStart(), 6);
    // The search does not wrap: after the match at 6 to 9 nothing follows, and both caret and
    // selection stay on that match.
    EXPECT_FALSE(editor_.FindForward("abc"));
    EXPECT_EQ(editor_.GetCurrentPosition(), 9);
    EXPECT_EQ(editor_.GetSelectionStart(), 6);
    editor_.SetSearchFlags(EditorSearch::RegularExpression);
    // Back to the top, as a search from 9 would meet the "y" first.
    editor_.GotoPosition(0);
    EXPECT_TRUE(editor_.FindForward("[xy]"));
    EXPECT_EQ(editor_.GetSelectedText(), "x");
    EXPECT_EQ(editor_.ReplaceAll("^", ">", false), 1); // an empty match ends
}

TEST_F(WxEditor, MarginDoubleClickCarriesTheModifier) {
    editor_.SetText("one\ntwo\nthree\n");
    editor_.SetMarginSensitive(1, true);
    Recorder recorder;
    recorder.code = EditorNotify::MarginClick;
    editor_.SetListener(&recorder);
    const int y = editor_.Control()->PointFromPosition(editor_.PositionFromLine(1)).y + 2;
    Mouse(wxEVT_LEFT_DOWN, 5, y);
    Mouse(wxEVT_LEFT_UP, 5, y);
    Mouse(wxEVT_LEFT_DCLICK, 6, y, true);
    Mouse(wxEVT_LEFT_UP, 6, y, true);
    // Only the press and the double press report; the two releases add nothing.
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].margin, 1);
    EXPECT_EQ(recorder.seen[0].modifiers, 0);
    EXPECT_EQ(editor_.LineFromPosition(recorder.seen[0].position), 1);
    EXPECT_EQ(recorder.seen[1].modifiers, EditorModifier::MarginDoubleClick | EditorModifier::Ctrl);

    // GTK reports a double click as press, release, press, double press, release: still one
    // double click.
    recorder.seen.clear();
    // Keeps the two sequences apart in time, so that the next press is not paired with the earlier
    // clicks.
    wxMilliSleep(1200);
    Mouse(wxEVT_LEFT_DOWN, 5, y);
    Mouse(wxEVT_LEFT_UP, 5, y);
    Mouse(wxEVT_LEFT_DOWN, 5, y);
    Mouse(wxEVT_LEFT_DCLICK, 5, y);
    Mouse(wxEVT_LEFT_UP, 5, y);
    int doubles = 0;
    for (const EditorNotification& n : recorder.seen)
        doubles += (n.modifiers & EditorModifier::MarginDoubleClick) ? 1 : 0;
    // The number of plain clicks is left open; only the double click must come exactly once.
    EXPECT_GE(recorder.seen.size(), 2u);
    EXPECT_EQ(doubles, 1);
    editor_.SetListener(nullptr);
}

TEST_F(WxEditor, MouseMoveReportsEachNewPositionOnce) {
    Recorder recorder;
    recorder.code = EditorNotify::MouseMoved;
    editor_.SetListener(&recorder);
    Mouse(wxEVT_MOTION, 40, 30);
    Mouse(wxEVT_MOTION, 40, 30);
    Mouse(wxEVT_MOTION, 41, 30);
    Mouse(wxEVT_MOTION, 41, 30);
    // Four events but two positions: a motion event that repeats the last position is dropped, and
    // one pixel is enough to count as a move.
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].x, 40);
    EXPECT_EQ(recorder.seen[0].y, 30);
    EXPECT_EQ(recorder.seen[1].x, 41);
    editor_.SetListener(nullptr);
}

TEST_F(WxEditor, KnownSymbolsWinOverKeywords) {
    editor_.SetLexerForFile("x.c");
    editor_.SetForeground(EditorStyle::KnownSymbol, 0x0000C0);
    editor_.SetKeywords(0, "int memcpy");
    editor_.SetKeywords(EditorKnownSymbolsList, "memcpy strlen");
    editor_.SetLexerForFile("y.h"); // the same lexer again: the words must be there still
    editor_.SetText("int memcpy strlen other;\n");
    // Scintilla styles text lazily, so styling is forced before the style bytes are read.
    editor_.Colourise();
    // The substyle number is handed out at run time and must be asked for. The words start at 0,
    // 4, 11 and 18, and memcpy, which is in both lists, must get the substyle.
    const int substyle = editor_.KnownSymbolSubstyle();
    ASSERT_GE(substyle, 0);
    wxStyledTextCtrl* c = editor_.Control();
    EXPECT_EQ(c->GetStyleAt(0), wxSTC_C_WORD);
    EXPECT_EQ(c->GetStyleAt(4), substyle);
    EXPECT_EQ(c->GetStyleAt(11), substyle);
    EXPECT_EQ(c->GetStyleAt(18), wxSTC_C_IDENTIFIER);
    // The colour was given with red in the low byte: 0x0000C0 is red C0, not blue.
    EXPECT_EQ(c->StyleGetForeground(substyle), wxColour(0xC0, 0, 0));
    editor_.GotoPosition(12);
    // Callers see the editor's own style number, not the substyle that the control stores.
    EXPECT_EQ(editor_.GetCurrentStyle(), EditorStyle::KnownSymbol);
}

TEST_F(WxEditor, CallTipLinksReportTheirPositions) {
    editor_.SetText("f(\n");
    Recorder recorder;
    recorder.code = EditorNotify::CallTipClick;
    editor_.SetListener(&recorder);
    // \x1E opens a link and \x1F closes it; the number in front of ":" or ">" identifies it. The
    // literals are split so that the digit is not taken into the hex escape.
    editor_.CallTipShow(2, "int f(\x1E"
                           "3:Buffer\x1F b)\n\x1E"
                           "4>Go to documentation...\x1F");
    ::qor::test::SettleWx();
    ASSERT_TRUE(editor_.CallTipActive());
    WxCallTipPopup* popup = editor_.CallTipWindow();
    ASSERT_EQ(popup->HitAreas().size(), 2u);
    for (const auto& area : popup->HitAreas()) {
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(popup);
        click.SetPosition(area.rect.GetPosition() + wxPoint(1, 1));
        popup->GetEventHandler()->ProcessEvent(click);
    }
    ASSERT_EQ(recorder.seen.size(), 2u);
    // A link reports 16 plus its number, so links 3 and 4 give 19 and 20.
    EXPECT_EQ(recorder.seen[0].position, 16 + 3);
    EXPECT_EQ(recorder.seen[1].position, 16 + 4);
    // The right-hand link sits at the right edge of the tip.
    EXPECT_GT(popup->HitAreas()[1].rect.GetRight(), popup->HitAreas()[0].rect.GetRight());
    editor_.CallTipCancel();
    EXPECT_FALSE(editor_.CallTipActive());
    editor_.SetListener(nullptr);
}

TEST_F(WxEditor, ScreenshotShowsTheTagPixmap) {
    editor_.SetText("line one\nline two\nline three\nline four\n");
    editor_.AddMarker(1, 1, EditorMarker::TagA);
    editor_.AddMarker(3, 2, EditorMarker::TagB);

    wxStyledTextCtrl* c = editor_.Control();
    const int lineHeight = c->TextHeight(0);
    // Yellow pixels of the tag in the marker margin, on the marked lines only.
    const auto yellowInRows = [](const wxImage& image, int top, int bottom) {
        int count = 0;
        // Clamped to the image, so a band outside the shot counts as zero instead of reading
        // pixels that do not exist.
        for (int y = std::max(top, 0); y < std::min(bottom, image.GetHeight()); ++y)
            for (int x = 0; x < 16 && x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) < 60)
                    ++count;
        return count;
    };
    // The shot is read from the screen, where the other test programs' windows appear at the
    // top left: keep clear of them, and should one cover ours, raise it and take it again.
    frame_->Move(700, 600);
    wxImage image;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        frame_->Raise();
        c->Refresh();
        // Refresh only marks the control for repainting; Update paints it at once, before the
        // screen is read.
        c->Update();
        ::qor::test::SettleWx();
        const wxSize size = c->GetClientSize();
        wxBitmap shot(size);
        {
            // The inner block ends the memory DC, which releases the bitmap before it is converted
            // to an image.
            wxMemoryDC memory(shot);
            wxScreenDC screen;
            memory.Blit(0, 0, size.x, size.y, &screen, c->GetScreenPosition().x, c->GetScreenPosition().y);
        }
        image = shot.ConvertToImage();
        shown = yellowInRows(image, lineHeight, 2 * lineHeight) > 10 && yellowInRows(image, 0, lineHeight) == 0 &&
                yellowInRows(image, 3 * lineHeight, 4 * lineHeight) > 10;
    }
    // Saved before the verdict, so a failure leaves the picture to look at.
    ASSERT_TRUE(image.SaveFile(Path("editor_tags.png"), wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(shown) << "no tag image on lines 1 and 3 of " << Path("editor_tags.png");
}

class InsertCheckIndenter : public IEditorListener {
public:
    explicit InsertCheckIndenter(IEditorControl& editor) : editor_(editor) {}
    void OnEditorNotification(const EditorNotification& n) override {
        // InsertCheck arrives before the text goes in, the moment at which it can still be
        // exchanged. Later notifications carry other types and are ignored.
        if (n.code == EditorNotify::Modified && (n.modificationType & EditorModification::InsertCheck) &&
            n.text == "\n")
            editor_.ChangeInsertion("\n\t\xE9");
    }

private:
    IEditorControl& editor_;
};

TEST_F(WxEditor, InsertCheckChangesTheTypedText) {
    editor_.SetText("\xE9"
                    "a");
    // InsertCheck has to be in the mask, or the listener is not asked.
    editor_.SetModEventMask(EditorModification::InsertText | EditorModification::DeleteText |
                            EditorModification::InsertCheck);
    InsertCheckIndenter indenter(editor_);
    editor_.SetListener(&indenter);
    editor_.GotoPosition(editor_.PositionFromByteColumn(0, 1));
    editor_.Control()->AddText("\n");
    editor_.SetListener(nullptr);
    std::string text;
    ASSERT_TRUE(editor_.GetTextString(text));
    EXPECT_EQ(text, "\xE9\n\t\xE9"
                    "a");
    EXPECT_EQ(editor_.GetLine(1), "\t\xE9"
                                  "a");
    // Counted in file bytes: E9 and the line feed make 2, though the control holds 3.
    EXPECT_EQ(editor_.LineLength(0), 2);
}

TEST_F(WxEditor, ByteColumnsWithHighBytes) {
    editor_.SetText("x\n\xE9\xE9z\xC0y\n");
    const int position = editor_.PositionFromByteColumn(1, 3);
    EXPECT_EQ(editor_.Control()->GetCharAt(position) & 0xFF, 0xC3); // first byte of U+00C0
    EXPECT_EQ(editor_.ByteColumnFromPosition(position), 3);
    editor_.GotoPosition(position);
    EXPECT_TRUE(editor_.FindForward("y"));
    EXPECT_EQ(editor_.ByteColumnFromPosition(editor_.GetSelectionStart()), 4);
}

} // namespace
} // namespace qor
