// The Markdown viewer on a real display: the root page of the documentation fixture's index,
// scrolled a little, a click on its first library link, the new page with its "<<" button,
// back to the root page at the position it was left at, a selection dragged over a line and
// copied to the clipboard, and a picture of the window in the test output folder.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "shell/wx/markdown/CMarkdownComponent.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/support/DocIndexDouble.h"
#include "tools/docs/LibraryIndexFile.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

using namespace qor;

namespace {

void Mouse(CMarkdownComponent* view, wxEventType type, int x, int y, bool leftHeld = false) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.SetEventObject(view);
    event.SetId(view->GetId());
    event.SetLeftDown(leftHeld || type == wxEVT_LEFT_DOWN);
    view->GetEventHandler()->ProcessEvent(event);
}

void Click(CMarkdownComponent* view, int x, int y) {
    Mouse(view, wxEVT_MOTION, x, y);
    Mouse(view, wxEVT_LEFT_DOWN, x, y);
    Mouse(view, wxEVT_LEFT_UP, x, y);
    ::qor::test::SettleWx(20);
}

const MarkdownWord* FirstLinkWord(const MarkdownDoc& doc) {
    for (const MarkdownWord& word : doc.words)
        if (word.link >= 0)
            return &word;
    return nullptr;
}

std::vector<LibraryIndexRecord> FixtureIndex() {
    std::vector<LibraryIndexRecord> entries;
    std::string error;
    EXPECT_TRUE(
        ReadLibraryIndex(test::ReadFileBytes(std::string(QOR_DOC_FIXTURES) + "/golden/mylib.lix"), entries, error))
        << error;
    return entries;
}

} // namespace

TEST(MarkdownViewSmoke, PageBytesAreWindows1252Characters) {
    EXPECT_EQ(ToWxWindows1252("caf\xE9 \x80\x9C"), wxString::FromUTF8("café €œ"));
}

TEST(MarkdownViewSmoke, FollowsALinkGoesBackAndCopiesASelection) {
    QOR_REQUIRE_WX();
    test::DocIndexDouble index(FixtureIndex());
    test::RecordingDocLocator locator;
    DocPageGenerator generator(index, locator);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Markdown viewer");
    auto* view = new CMarkdownComponent(frame);
    view->SetDocPageGenerator(&generator);
    frame->SetClientSize(500, 300);
    frame->Show();
    ::qor::test::SettleWx(100);

    view->ClearHistory();
    ASSERT_TRUE(view->GenerateDocPage(";ROOT;"));
    const MarkdownPage& page = view->Page();
    ASSERT_FALSE(page.Doc().words.empty());
    EXPECT_EQ(page.Doc().words[0].text, "Kelvo");
    EXPECT_FALSE(page.ShowsButton(HistoryButton::Back));

    // A window a little lower than the page, scrolled to its end by the wheel.
    const int content = page.ContentHeight();
    frame->SetClientSize(500, content - 12);
    ::qor::test::SettleWx(100);
    ASSERT_EQ(page.ClientHeight(), content - 12);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    view->GetEventHandler()->ProcessEvent(wheel);
    ASSERT_EQ(page.ScrollY(), 12);

    const MarkdownWord* link = FirstLinkWord(page.Doc());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text, "mylib");
    Click(view, link->x + 2, link->y - page.ScrollY() + link->height / 2);
    ASSERT_EQ(page.History().Count(), 2u);
    EXPECT_EQ(page.ScrollY(), 0);
    EXPECT_EQ(page.Doc().words[0].text, "Index");
    EXPECT_TRUE(page.ShowsButton(HistoryButton::Back));
    EXPECT_FALSE(page.ShowsButton(HistoryButton::Forward));

    const ClientRect back = page.ButtonRect(HistoryButton::Back);
    Click(view, back.left + 10, back.top + 10);
    EXPECT_EQ(page.Doc().words[0].text, "Kelvo");
    EXPECT_EQ(page.ScrollY(), 12);
    EXPECT_TRUE(page.ShowsButton(HistoryButton::Forward));

    // Dragging along the library's line selects its words; pressing on a link and dragging
    // does not follow it.
    link = FirstLinkWord(page.Doc());
    ASSERT_NE(link, nullptr);
    const int y = link->y - page.ScrollY() + link->height / 2;
    Mouse(view, wxEVT_MOTION, 2, y);
    Mouse(view, wxEVT_LEFT_DOWN, 2, y);
    Mouse(view, wxEVT_MOTION, 300, y, true);
    Mouse(view, wxEVT_MOTION, 460, y, true);
    Mouse(view, wxEVT_LEFT_UP, 460, y);
    EXPECT_EQ(page.History().Index(), 0u);
    const std::string selection = page.DragText();
    EXPECT_EQ(selection, "mylib - DSP Filter Library");
    ASSERT_TRUE(view->CopyToClipboard(selection));
    if (wxTheClipboard->Open()) {
        wxTextDataObject copied;
        EXPECT_TRUE(wxTheClipboard->GetData(copied));
        EXPECT_EQ(copied.GetText(), ToWx(selection));
        wxTheClipboard->Close();
    }
    EXPECT_FALSE(view->CopyToClipboard(""));

    // Every kind of block in one picture.
    view->SetMarkdownText("# Heading\n\nText with *italic*, **bold**, ~~struck~~ and [a link](x) caf\xE9.\n\n"
                          "> A quoted line\n\n- an item\n1. a numbered item\n\n---\n```\nint code(void);\n```\n");
    frame->SetClientSize(500, 300);
    view->Refresh();
    view->Update();
    ::qor::test::SettleWx(200);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "MarkdownView.png", error)) << error;
    frame->Destroy();
    ::qor::test::SettleWx(50);
}
