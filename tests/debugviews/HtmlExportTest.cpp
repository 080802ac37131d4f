// The call-stack and trace pages against golden files written from the page description, the
// escaping of every substituted text, windows-1252 bytes passed through unchanged, and the
// save dialog's request, cancel and write failure.
#include "debugviews/CDumpStack.h"
#include "debugviews/CDumpTrace.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// The stack and trace classes share one pattern: Page turns a title and rows into the whole page
// text, and SaveAsHtml asks a chooser for a path, writes that same page there and reports a failed
// write through the prompt. The stack page has four fixed columns, while the trace page takes its
// columns from the constructor. Most tests therefore look at the string Page returns, and the last
// three drive SaveAsHtml with scripted dialogs. This title holds an ampersand and quotes, so the
// golden pages cover escaping as well.
const std::string Title = "Synth & \"Demo\"";

// The rows mix plain cells with ones that need care: angle brackets, an ampersand and a single
// byte above 0x7F.
ListRows StackRows() {
    return {{"0", "0x0123", "main.c", "main"},
            {"1", "0x0456", "dsp.c", "filter<int>"},
            {"2", "0x0789", "lib.s", "R&D caf\xE9"}};
}

CDumpTrace TwoColumnTrace() {
    return CDumpTrace({"Time <ms>", "Text"});
}

// The last cell has the form of a placeholder, a name between two 0xA3 bytes, and has to come out
// as plain text.
ListRows TraceRows() {
    return {{"12.5", "<a&b>"}, {"13.0", "caf\xE9 \xA3title\xA3"}};
}

bool Contains(const std::string& page, const std::string& text) {
    return page.find(text) != std::string::npos;
}

// Compared byte for byte, so a change of spacing or line ends in the page fails here too.
TEST(HtmlExport, StackPageOfThreeRowsMatchesTheGoldenFile) {
    EXPECT_EQ(CDumpStack().Page(Title, StackRows()), test::ReadFileBytes(test::FixturePath("html/stack-3-rows.html")));
}

TEST(HtmlExport, TracePageOfTwoColumnsMatchesTheGoldenFile) {
    EXPECT_EQ(TwoColumnTrace().Page(Title, TraceRows()),
              test::ReadFileBytes(test::FixturePath("html/trace-2-columns.html")));
}

// Runs the same title and cell texts through both classes, so the checks in the loop hold for
// either page. The column titles are checked apart, as only the trace page takes them from its
// caller.
TEST(HtmlExport, EverySubstitutedTextIsEscapedInBothPages) {
    const std::string title = "R&D <1>";
    const std::string stack = CDumpStack().Page(title, {{"<a&b>", "\"q\"", "", ""}});
    const std::string trace = CDumpTrace({"A&B", "<x>"}).Page(title, {{"<a&b>", "\"q\""}});
    for (const std::string* page : {&stack, &trace}) {
        EXPECT_TRUE(Contains(*page, "<title>R&amp;D &lt;1&gt;</title>\n"));
        EXPECT_TRUE(Contains(*page, "<H1>R&amp;D &lt;1&gt;</H1>\n"));
        EXPECT_TRUE(Contains(*page, "&lt;a&amp;b&gt;"));
        EXPECT_TRUE(Contains(*page, "&quot;q&quot;"));
        // Guards against a raw copy of the cell standing somewhere besides the escaped one.
        EXPECT_FALSE(Contains(*page, "<a&b>"));
    }
    EXPECT_TRUE(Contains(trace, "<TH>A&amp;B</TH>\n<TH>&lt;x&gt;</TH>\n"));
}

TEST(HtmlExport, SingleBytesStayAsTheyAre) {
    const std::string page = CDumpStack().Page("caf\xE9", {{"\xE9", "", "", ""}});
    EXPECT_TRUE(Contains(page, "<title>caf\xE9</title>"));
    EXPECT_TRUE(Contains(page, "<TD>\xE9</TD>"));
    // These two bytes are what the character would become if the text were converted to UTF-8 on
    // the way.
    EXPECT_FALSE(Contains(page, "\xC3\xA9")); // never UTF-8
}

// Inserted text must not be searched for placeholders again. If it were, the cell naming one could
// be replaced by other page content, and the lone sign could be taken for the start of a name.
TEST(HtmlExport, PoundSignsInTextsAreNotPlaceholders) {
    // A title that names a placeholder, and a lone pound sign.
    const std::string page = CDumpStack().Page("\xA3title\xA3 \xA3", {{"\xA3stack\xA3", "", "", ""}});
    EXPECT_TRUE(Contains(page, "<title>\xA3title\xA3 \xA3</title>"));
    EXPECT_TRUE(Contains(page, "<TD>\xA3stack\xA3</TD>"));
}

// With no rows the heading row is followed directly by the end of the table, so the page is still
// complete HTML.
TEST(HtmlExport, EmptyListsGiveHeadAndFoot) {
    const std::string stack = CDumpStack().Page("t", {});
    EXPECT_TRUE(Contains(stack, "  <TH>Function</TH>\n</TR>\n</TABLE>\n<hr>\n</BODY>\n</HTML>\n"));
    const std::string trace = TwoColumnTrace().Page("t", {});
    EXPECT_TRUE(Contains(trace, "<TH>Text</TH>\n </TR>\n</TABLE>\n<hr>\n</BODY>\n</HTML>\n"));
    // Data rows carry this class; joining the two pages lets one check cover both.
    EXPECT_FALSE(Contains(stack + trace, "class='cont'>"));
}

// The page's column count decides, not the row's: a short row is filled up with empty cells and
// surplus cells are dropped. For the two trace columns, {"1"} gives "1" and an empty cell, and
// {"1", "2", "3"} loses its "3".
TEST(HtmlExport, RowsWriteTheColumnsThePageHas) {
    const std::string trace = TwoColumnTrace().Page("t", {{"1"}, {"1", "2", "3"}});
    EXPECT_TRUE(Contains(trace, "<TR class='cont'><TD>1</TD><TD></TD></TR>\n"));
    EXPECT_TRUE(Contains(trace, "<TR class='cont'><TD>1</TD><TD>2</TD></TR>\n"));
    const std::string stack = CDumpStack().Page("t", {{"0", "0x10"}});
    EXPECT_TRUE(Contains(stack, "<TR class='cont'>  <TD>0</TD>  <TD>0x10</TD>  <TD></TD>  <TD></TD></TR>\n"));
}

// The name "demo" serves twice, as the page's title and, with ".html" added, as the file name
// proposed. The path that the chooser answers decides where the page goes, here stack.html.
TEST(HtmlExport, SaveAsksForTheFileAndWritesThePage) {
    const std::string folder = test::ScratchFolder();
    ::qor::test::ScriptedFileChooser chooser;
    ScriptedPrompt prompt;
    chooser.answer = folder + "stack.html";

    EXPECT_TRUE(CDumpStack().SaveAsHtml(chooser, prompt, folder, "demo", StackRows()));
    ASSERT_EQ(chooser.requests.size(), 1u);
    const FileChooserRequest& request = chooser.requests[0];
    EXPECT_EQ(request.mode, FileChooserRequest::Mode::Save);
    EXPECT_EQ(request.folder, folder);
    EXPECT_EQ(request.fileName, "demo.html");
    EXPECT_EQ(request.defaultExtension, "html");
    EXPECT_TRUE(request.confirmOverwrite);
    ASSERT_EQ(request.filters.size(), 2u);
    // The second part of a filter is its pattern list, separated by semicolons.
    EXPECT_EQ(request.filters[0].second, "*.htm;*.html");
    EXPECT_EQ(test::ReadFileBytes(folder + "stack.html"), CDumpStack().Page("demo", StackRows()));
    EXPECT_TRUE(prompt.Messages().empty());
}

// The chooser is given no answer, which stands for a cancelled dialog. SaveAsHtml returns false as
// it does for a failed write, but shows no message, since the user chose this.
TEST(HtmlExport, CancelWritesNothing) {
    ::qor::test::ScriptedFileChooser chooser;
    ScriptedPrompt prompt;
    EXPECT_FALSE(TwoColumnTrace().SaveAsHtml(chooser, prompt, test::ScratchFolder(), "demo", TraceRows()));
    EXPECT_EQ(chooser.requests.size(), 1u);
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST(HtmlExport, AFileThatCannotBeCreatedIsReported) {
    const std::string path = test::ScratchFolder() + "missing/trace.html";
    ::qor::test::ScriptedFileChooser chooser;
    ScriptedPrompt prompt;
    chooser.answer = path;

    // The folder "missing" does not exist and is not created, so the write fails after the dialog
    // was answered. The single message names the full path, telling the user which file was not
    // written.
    EXPECT_FALSE(TwoColumnTrace().SaveAsHtml(chooser, prompt, "", "demo", TraceRows()));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, path + ": cannot create file");
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
