// The viewer without its window: the page history with its scroll positions and buttons,
// scrolling limits, clicks on links and buttons, selecting and dragging, the context menu, and
// where a followed link goes.
#include "tools/markdown/MarkdownPage.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/support/FixedMeasurer.h"
#include "tools/markdown/MarkdownLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;
using qor::test::FixedMeasurer;

namespace {

// A page of n lines, each its own paragraph: 19 pixels a line.
std::string Lines(int n) {
    // The empty line after each entry is what ends its paragraph; with a single line feed the
    // entries would flow together into one.
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "line" + std::to_string(i) + "\n\n";
    return text;
}

// Each test gets a fresh fixture, so no history, scroll position or selection carries over. The
// measurer has to stand before the page, as members are built in the order they are declared and
// the page is made from it.
struct PageFixture : ::testing::Test {
    FixedMeasurer measurer;
    MarkdownPage page{measurer};

    // The expected numbers rest on this 300 by 200 window: the buttons are placed from its right
    // edge, and the furthest scroll position is the page height less 200.
    void SetUp() override { page.Resize(300, 200); }

    // Sends move, press and release at one point, in the order a real click has them. Only the
    // outcome of the release is kept; tests that need the outcome of the move or the press call
    // those directly.
    void Click(int x, int y) {
        page.MouseMove(x, y);
        page.LeftDown(x, y);
        last = page.LeftUp(x, y);
    }
    MouseOutcome last;
};

using MarkdownModelPage = PageFixture;

TEST_F(MarkdownModelPage, HistoryKeepsFiveHundredPagesAndDropsTheOldest) {
    // Runs to 500 inclusive, so 501 pages are set and "page 0" has to give way.
    for (int i = 0; i <= 500; ++i)
        page.SetText("page " + std::to_string(i));
    EXPECT_EQ(page.History().Count(), 500u);
    EXPECT_EQ(page.History().Current().text, "page 500");
    // Back returns false on the oldest page, which ends the loop: 499 steps from "page 500" down
    // to "page 1".
    while (page.Back()) {
    }
    EXPECT_EQ(page.History().Current().text, "page 1");
    EXPECT_FALSE(page.ShowsButton(HistoryButton::Back));
    EXPECT_TRUE(page.ShowsButton(HistoryButton::Forward));
}

TEST_F(MarkdownModelPage, ButtonsFollowThePositionInTheHistory) {
    page.SetText("first");
    EXPECT_FALSE(page.ShowsButton(HistoryButton::Back));
    EXPECT_FALSE(page.ShowsButton(HistoryButton::Forward));
    page.SetText("second");
    EXPECT_TRUE(page.ShowsButton(HistoryButton::Back));
    EXPECT_FALSE(page.ShowsButton(HistoryButton::Forward));
    ASSERT_TRUE(page.Back());
    EXPECT_FALSE(page.ShowsButton(HistoryButton::Back));
    EXPECT_TRUE(page.ShowsButton(HistoryButton::Forward));
    EXPECT_EQ(page.Doc().words[0].text, "first");
    // A new page from the middle drops the pages after it.
    page.SetText("third");
    // The history held "first" and "second" with "first" on show; "third" replaces "second", so
    // two pages are left and nothing lies ahead.
    EXPECT_EQ(page.History().Count(), 2u);
    EXPECT_FALSE(page.Forward());
}

TEST_F(MarkdownModelPage, BackReturnsToTheScrollPositionThePageWasLeftAt) {
    page.SetText(Lines(100));
    // 300 is well inside the limit of 1704, so it is taken unclamped and the same number can be
    // expected after Back.
    ASSERT_TRUE(page.ScrollTo(300));
    page.SetText("short");
    EXPECT_EQ(page.ScrollY(), 0);
    ASSERT_TRUE(page.Back());
    EXPECT_EQ(page.ScrollY(), 300);
    EXPECT_EQ(page.Doc().words[0].text, "line0");
}

TEST_F(MarkdownModelPage, ClearHistoryKeepsThePageOnShow) {
    page.SetText("one");
    page.SetText("two");
    // Clearing drops the entries but not the parsed document. The page on show is then in no
    // entry, so "three" becomes the only one and Back cannot return to "two".
    page.ClearHistory();
    EXPECT_TRUE(page.History().Empty());
    EXPECT_EQ(page.Doc().words[0].text, "two");
    EXPECT_FALSE(page.Back());
    page.SetText("three");
    EXPECT_EQ(page.History().Count(), 1u);
    EXPECT_FALSE(page.ShowsButton(HistoryButton::Back));
}

TEST_F(MarkdownModelPage, ScrollingStaysWithinThePage) {
    page.SetText(Lines(100)); // 4 + 100 x 19 = 1904 pixels
    ASSERT_EQ(page.ContentHeight(), 1904);
    // The last position still fills the window: 1704 for a height of 200.
    const int max = 1904 - 200;
    // The position counts for Thumb only; the other requests move from where the page stands. A
    // line is 20 pixels and a page is the window height, 200. Results are clamped at both ends:
    // LineUp from 10 stops at 0, and PageDown from 1699 would reach 1899 but stops at 1704.
    const struct {
        ScrollRequest request;
        int position, from, to;
    } cases[] = {
        {ScrollRequest::LineDown, 0, 0, 20},        {ScrollRequest::LineUp, 0, 10, 0},
        {ScrollRequest::PageDown, 0, 0, 200},       {ScrollRequest::PageUp, 0, 500, 300},
        {ScrollRequest::Thumb, 777, 0, 777},        {ScrollRequest::Thumb, 5000, 0, max},
        {ScrollRequest::Bottom, 0, 0, max},         {ScrollRequest::Top, 0, 900, 0},
        {ScrollRequest::PageDown, 0, max - 5, max},
    };
    for (const auto& c : cases) {
        // Sets the start for each case, so that no case depends on where the one before it ended.
        page.ScrollTo(c.from);
        page.Scroll(c.request, c.position);
        EXPECT_EQ(page.ScrollY(), c.to) << static_cast<int>(c.request) << " from " << c.from;
    }
    page.ScrollTo(100);
    // One wheel notch is 120 and moves by one line of 20 pixels; a positive value goes towards the
    // top, here from 100 to 80.
    EXPECT_TRUE(page.Wheel(120));
    EXPECT_EQ(page.ScrollY(), 80);
    EXPECT_TRUE(page.Wheel(-120));
    EXPECT_EQ(page.ScrollY(), 100);
    // A page that fits does not scroll; a smaller window clamps the position.
    page.SetText("short");
    EXPECT_FALSE(page.Scroll(ScrollRequest::LineDown));
    page.SetText(Lines(100));
    page.ScrollTo(max);
    // With a height of 1000 the limit falls from 1704 to 904, and the resize itself has to pull
    // the position back.
    page.Resize(300, 1000);
    EXPECT_EQ(page.ScrollY(), 1904 - 1000);
}

TEST_F(MarkdownModelPage, ClickOnALinkReportsItsFirstWordAndTarget) {
    // Text starts at x 12 and a character is 7 wide: "see" takes 21 pixels and the blank 7, which
    // puts "the" at 40.
    page.SetText("see [the page](;IDX;lib) here");
    // "the" at x 40..60, y 4..18.
    Click(45, 10);
    ASSERT_TRUE(last.link.has_value());
    EXPECT_EQ(last.link->firstWord, "the");
    EXPECT_EQ(last.link->target, ";IDX;lib");
    EXPECT_TRUE(page.LinkHovered());
    Click(15, 10); // "see"
    EXPECT_FALSE(last.link.has_value());
    // Pressed on the link, released elsewhere: no click.
    page.MouseMove(45, 10);
    // The press arms the link, but the release at x 200 lies past the last word, so no link is
    // reported.
    page.LeftDown(45, 10);
    EXPECT_FALSE(page.LeftUp(200, 10).link.has_value());
}

TEST_F(MarkdownModelPage, HistoryButtonsAreClicked) {
    page.SetText("first");
    page.SetText("second");
    // The rectangle is in window coordinates, so it can be clicked as it stands, whatever the
    // scroll position.
    const ClientRect back = page.ButtonRect(HistoryButton::Back);
    EXPECT_EQ(back.left, 300 - 72);
    EXPECT_EQ(back.top, 4);
    Click(back.left + 5, back.top + 5);
    // A click that changes the page reports it through this flag, although the scroll position is
    // 0 on both pages.
    EXPECT_TRUE(last.scrolled);
    EXPECT_EQ(page.Doc().words[0].text, "first");
    // The back button is not drawn on the first page and takes no click.
    Click(back.left + 5, back.top + 5);
    EXPECT_FALSE(last.scrolled);
    const ClientRect forward = page.ButtonRect(HistoryButton::Forward);
    Click(forward.left + 5, forward.top + 5);
    EXPECT_EQ(page.Doc().words[0].text, "second");
}

// With 7 pixels a character, "alpha" lies at x 12 to 47, "beta" at 54 to 82 and "gamma" from 89.
// The steps build on each other: the selection made first is what the second press grabs and the
// third clears.
TEST_F(MarkdownModelPage, DragSelectsThenPressOnSelectionDragsItOut) {
    page.SetText("alpha beta gamma");
    page.MouseMove(5, 10);
    // A press outside a selection starts selecting and asks for the mouse capture; the matching
    // release below has to give it back.
    EXPECT_TRUE(page.LeftDown(5, 10).capture);
    EXPECT_TRUE(page.MouseMove(60, 10).repaint);
    const MouseOutcome up = page.LeftUp(60, 10);
    EXPECT_TRUE(up.release);
    EXPECT_FALSE(up.link.has_value());
    // The drag ended at x 60, in the left half of "beta", and that word is not taken into the
    // selection.
    EXPECT_EQ(page.DragText(), "alpha");
    // A press on the selected word arms the drag; the second move starts it.
    EXPECT_FALSE(page.LeftDown(20, 10).capture);
    // From the press at 20, the move to 22 is still too early; the one to 24 starts the drag. The
    // selection has to survive both, as it is the text being dragged.
    EXPECT_FALSE(page.MouseMove(22, 10).startDrag);
    EXPECT_TRUE(page.MouseMove(24, 10).startDrag);
    EXPECT_EQ(page.DragText(), "alpha");
    // Ends the drag state first, so that the later press at x 100 counts as a new one.
    page.DragEnded();
    page.LeftUp(24, 10);
    // A press elsewhere clears the selection.
    EXPECT_TRUE(page.LeftDown(100, 10).repaint);
    page.LeftUp(100, 10);
    EXPECT_EQ(page.DragText(), "");
}

TEST_F(MarkdownModelPage, RightClickOffersTheWordLinkOrSelection) {
    page.SetText("word [a link](x)");
    page.RightDown(15, 10);
    ASSERT_TRUE(page.RightUp(15, 10).has_value());
    page.RightDown(50, 10);
    const auto link = page.RightUp(50, 10);
    ASSERT_TRUE(link.has_value());
    // The click hit only the "a" at x 47 to 54, but the label names the whole text of the link.
    EXPECT_EQ(link->label, "Copy a link to Clipboard");
    page.RightDown(15, 10);
    EXPECT_FALSE(page.RightUp(60, 10).has_value()); // released on another word
}

// Plays both the host and its sources, so one list shows the order of calls across the two
// interfaces. The return values are fixed or set by a test, which lets the tests tell whose result
// FollowLink passes on.
class RecordingLinkHost : public MarkdownLinkHostIf, public MarkdownSourcesIf {
public:
    std::vector<std::string> folders;
    bool withSources = true;
    bool textFound = false;
    std::vector<std::string> calls;

    bool OpenInBrowser(const std::string& url) override {
        calls.push_back("browser " + url);
        return true;
    }
    // A null result stands for a host without source access; no include folder can then be
    // searched.
    MarkdownSourcesIf* Sources() override { return withSources ? this : nullptr; }
    bool GenerateDocPage(const std::string& target) override {
        calls.push_back("page " + target);
        return false;
    }
    std::vector<std::string> IncludeFolders() const override { return folders; }
    bool OpenDocument(const std::string& path) override {
        calls.push_back("open " + path);
        return true;
    }
    bool ShowText(const std::string& path, const std::string& text) override {
        calls.push_back("show " + path + " " + text);
        return textFound;
    }
};

TEST(MarkdownModelLinks, DecisionByTarget) {
    const std::string folder = qor::test::ScratchFolder();
    qor::test::WriteFileBytes(folder + "dsp.h", "int x;\n");
    // A directory with a header's name: it exists in the include folder but is no file to open, so
    // "sub.h?x" has to become a documentation page.
    std::filesystem::create_directory(folder + "sub.h");
    const std::vector<std::string> folders = {folder};
    // Kept in a named string because the table below holds only a pointer to its characters.
    const std::string absolute = folder + "dsp.h?init";
    // A source file needs a name before the "?" that is found as a file below an include folder.
    // Absolute paths and paths with ".." are turned down even where the file exists, and whatever
    // fits no other rule ends as a documentation page.
    const struct {
        const char* target;
        LinkActionKind kind;
    } cases[] = {
        {"http://example.com/a", LinkActionKind::Browser},
        {"https://example.com", LinkActionKind::Browser},
        {"dsp.h?init", LinkActionKind::SourceFile},
        {"dsp.h?", LinkActionKind::SourceFile},
        {"../dsp.h?init", LinkActionKind::DocPage},
        {"x/../dsp.h?init", LinkActionKind::DocPage},
        {absolute.c_str(), LinkActionKind::DocPage},
        {"missing.h?init", LinkActionKind::DocPage},
        {"sub.h?x", LinkActionKind::DocPage},
        {"?dsp.h", LinkActionKind::DocPage},
        {"~dsp_init", LinkActionKind::Locate},
        {";IDX;mylib;filters", LinkActionKind::DocPage},
        {"", LinkActionKind::DocPage},
        {"ftp://host/file", LinkActionKind::DocPage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideLinkAction(c.target, folders).kind, c.kind) << c.target;
    const LinkAction file = DecideLinkAction("dsp.h?int x", folders);
    EXPECT_EQ(file.path, folder + "dsp.h");
    EXPECT_EQ(file.text, "int x");
}

TEST(MarkdownModelLinks, FollowingALink) {
    const std::string folder = qor::test::ScratchFolder();
    qor::test::WriteFileBytes(folder + "dsp.h", "int x;\n");
    RecordingLinkHost host;
    host.folders = {folder};
    EXPECT_TRUE(FollowLink(host, "https://a.b/c"));
    // Opened, the text not there: still true, as the file did open.
    EXPECT_TRUE(FollowLink(host, "dsp.h?nothing"));
    // Nothing follows the "?", so the file is opened and no text is looked for: one call where the
    // link before made two.
    EXPECT_TRUE(FollowLink(host, "dsp.h?"));
    // The host's GenerateDocPage returns false, and that is the result seen here and for the next
    // two links.
    EXPECT_FALSE(FollowLink(host, "~name"));
    EXPECT_FALSE(FollowLink(host, "dsp_init"));
    host.withSources = false;
    // The file still exists, but without sources the same kind of link goes to the documentation
    // page with its whole target, "?x" included.
    EXPECT_FALSE(FollowLink(host, "dsp.h?x"));
    const std::vector<std::string> expected = {
        "browser https://a.b/c",
        "open " + folder + "dsp.h",
        "show " + folder + "dsp.h nothing",
        "open " + folder + "dsp.h",
        "page ~name",
        "page dsp_init",
        "page dsp.h?x",
    };
    EXPECT_EQ(host.calls, expected);
}

} // namespace
