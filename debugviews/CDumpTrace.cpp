// The trace page.
#include "debugviews/CDumpTrace.h"

#include "debugviews/HtmlExportHead.h"

namespace qor {

namespace {

// Closes the style block and the head, so it has to come after HtmlExportHeadStart and before
// HtmlExportBody.
constexpr std::string_view TraceStyleEnd =
    "table { border-spacing: 0; }\n"
    "tr.head { font-size:9pt; font-weight=bold; background-color:#D0D0F0; color:#0000C0; }\n"
    "tr.cont:nth-child(even) {background: #E0E0F0}\n"
    "tr.cont:nth-child(odd) {background: #E8E8F0}\n"
    "tr.cont { font-size:9pt; font-weight=bold; }\n"
    "td { font-size:9pt; font-family:Verdana,sans-serif; vertical-align:top; }\n"
    "//-->\n"
    "</style>\n"
    "</HEAD>\n";

} // namespace

std::string CDumpTrace::Page(const std::string& title, const ListRows& rows) const {
    std::string page;
    AppendFilled(page, HtmlExportHeadStart, {{"title", title}});
    page += TraceStyleEnd;
    AppendFilled(page, HtmlExportBody, {{"title", title}});
    page += "<TABLE border=0>\n <TR class='head'>\n";
    // Titles and cells are joined into the markup by hand here, not filled into a template, hence
    // the explicit calls of Escaped.
    for (const std::string& columnTitle : columnTitles_)
        page += "<TH>" + Escaped(columnTitle) + "</TH>\n";
    page += " </TR>\n";
    for (const std::vector<std::string>& row : rows) {
        page += "<TR class='cont'>";
        // The titles decide the number of cells, not the row. With three titles, a row of two
        // cells gets an empty third one and a row of five loses its last two, so the table stays
        // rectangular.
        for (size_t column = 0; column < columnTitles_.size(); ++column)
            page += "<TD>" + Escaped(column < row.size() ? row[column] : std::string()) + "</TD>";
        page += "</TR>\n";
    }
    page += HtmlExportFoot;
    return page;
}

} // namespace qor
