// The parts the debugger's HTML export pages (call stack, trace, memory dumps) share: the
// opening up to the style rules they differ in, the end of the table pages' style, the body's
// heading and the foot.
#pragma once
#include <string_view>

namespace qor {

inline constexpr std::string_view HtmlExportHeadStart =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Frameset//EN\">\n"
    "<HTML>\n"
    "<HEAD>\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\n"
    "<title>\xA3"
    "title\xA3"
    "</title>\n"
    "<style type=\"text/css\">\n"
    "<!--\n"
    "body { font-size:9pt; font-family:Verdana,sans-serif;margin-left:40px;margin-right:40px; }\n"
    "h1 { font-size:12pt; font-family:Verdana,sans-serif; font-weight=bold; text-align=center; }\n"
    "p.Day { background-color:#E0E0E0;color:#0000C0;font-size:12pt;margin-top:15px;margin-bottom:0px;padding-bottom:"
    "0px; }\n"
    "p.Copy { font-size:8pt;text-align=right; }\n"
    "ul { margin-top:0px; }\n"
    "a { font-size:9pt; font-family:sans-serif; }\n"
    "a.td { font-size:9pt; font-family:Verdana,sans-serif; }\n";

// The end of the style of the pages whose rows are table rows.
inline constexpr std::string_view HtmlTableStyleEnd =
    "tr.head { font-size:9pt; font-weight=bold; background-color:#D0D0F0; color:#0000C0; }\n"
    "tr.cont { font-size:9pt; font-weight=bold; }\n"
    "td { font-size:9pt; font-family:Verdana,sans-serif; vertical-align:top; }\n"
    "//-->\n"
    "</style>\n"
    "</HEAD>\n";

inline constexpr std::string_view HtmlExportBody =
    "<BODY BGCOLOR=\"#F0F0F8\" TEXT=\"#3F3F3F\" LINK=\"#0000ff\" VLINK=\"#303000\" ALINK=\"#FF0000\">\n"
    "<H1>\xA3"
    "title\xA3"
    "</H1>\n"
    "<HR>\n";

inline constexpr std::string_view HtmlExportFoot = "</TABLE>\n<hr>\n</BODY>\n</HTML>\n";

} // namespace qor
