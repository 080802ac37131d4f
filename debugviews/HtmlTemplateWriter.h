// Saving a debugger list as a stand-alone HTML page: a save dialog, then the page built from a
// fixed template whose placeholders stand between two pound signs ("£title£", byte 0xA3) and
// written as windows-1252 bytes, which is what our single-byte texts are. The call-stack and
// trace exports derive from it and give the page.
//
// Every text put into a page is escaped ('&', '<', '>' and '"'), titles as well as cells, so
// that a name holding '&' or '<' cannot break the page's markup.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

class FileChooserIf;
class PromptIf;

// The texts of a list control: one entry per row, each with its columns in order.
using ListRows = std::vector<std::vector<std::string>>;

class HtmlTemplateWriter {
public:
    virtual ~HtmlTemplateWriter() = default;

    // The whole page of the rows under the title.
    virtual std::string Page(const std::string& title, const ListRows& rows) const = 0;

    // Asks for the file (starting in `baseFolder` with the name title + ".html"), then writes
    // the page. A cancelled dialog does nothing; a file that cannot be written shows its path
    // and ": cannot create file" and leaves any file of that name as it was. True when written.
    bool SaveAsHtml(FileChooserIf& chooser, PromptIf& prompt, const std::string& baseFolder, const std::string& title,
                    const ListRows& rows) const;

protected:
    using Placeholder = std::pair<std::string_view, std::string_view>;

    // Appends the template with each "£name£" of the placeholders replaced by its value,
    // escaped. Substituted texts are not looked at again, so a '£' inside one stays text; any
    // other '£' is copied as it is.
    static void AppendFilled(std::string& page, std::string_view pageTemplate,
                             std::initializer_list<Placeholder> placeholders);
    static std::string Escaped(std::string_view text);
};

} // namespace qor
