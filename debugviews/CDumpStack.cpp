// The call-stack page.
#include "debugviews/CDumpStack.h"

#include "debugviews/HtmlExportHead.h"

namespace qor {

namespace {

// Holds no placeholders, so Page appends it as it stands. The order of the titles has to match the
// cells of StackRow below.
constexpr std::string_view StackTableHead = "<TABLE border=1>\n"
                                            "  <TR class='head'>\n"
                                            "  <TH>Stack</TH>\n"
                                            "  <TH>Address</TH>\n"
                                            "  <TH>Module</TH>\n"
                                            "  <TH>Function</TH>\n"
                                            "</TR>\n";

// The names between the \xA3 marks are the keys Page passes to AppendFilled. The literal is broken
// after each mark because a hex escape takes every hex digit that follows: written in one piece,
// the "add" of "address" would become part of the escape.
constexpr std::string_view StackRow = "<TR class='cont'>  <TD>\xA3"
                                      "stack\xA3"
                                      "</TD>  <TD>\xA3"
                                      "address\xA3"
                                      "</TD>  <TD>\xA3"
                                      "module\xA3"
                                      "</TD>  <TD>\xA3"
                                      "function\xA3"
                                      "</TD></TR>\n";

// A row with fewer cells than columns yields empty text: with two cells, module and function stay
// blank. The view points into the row, so it must not outlive it.
std::string_view Column(const std::vector<std::string>& row, size_t column) {
    return column < row.size() ? std::string_view(row[column]) : std::string_view();
}

} // namespace

std::string CDumpStack::Page(const std::string& title, const ListRows& rows) const {
    std::string page;
    AppendFilled(page, HtmlExportHeadStart, {{"title", title}});
    page += HtmlTableStyleEnd;
    AppendFilled(page, HtmlExportBody, {{"title", title}});
    page += StackTableHead;
    // Cells past the fourth are ignored.
    for (const std::vector<std::string>& row : rows) {
        AppendFilled(page, StackRow,
                     {{"stack", Column(row, 0)},
                      {"address", Column(row, 1)},
                      {"module", Column(row, 2)},
                      {"function", Column(row, 3)}});
    }
    page += HtmlExportFoot;
    return page;
}

} // namespace qor
