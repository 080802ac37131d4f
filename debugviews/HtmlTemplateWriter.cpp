// Filling the export templates and saving the page.
#include "debugviews/HtmlTemplateWriter.h"

#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"

namespace qor {

namespace {

// Fills a page template in one pass from left to right and saves a finished page through a file
// dialog. AppendFilled copies the text between marks and puts in each value through Escaped, while
// SaveAsHtml gets its text from the derived class's Page and asks for it only after the user has
// chosen a file.
constexpr char PlaceholderMark = '\xA3'; // '£' in windows-1252

} // namespace

// Quotes are replaced after HtmlEscape has run; done earlier, the '&' of "&quot;" would itself be
// escaped.
std::string HtmlTemplateWriter::Escaped(std::string_view text) {
    std::string escaped(text);
    HtmlEscape(escaped);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

void HtmlTemplateWriter::AppendFilled(std::string& page, std::string_view pageTemplate,
                                      std::initializer_list<Placeholder> placeholders) {
    size_t position = 0;
    while (position < pageTemplate.size()) {
        const size_t open = pageTemplate.find(PlaceholderMark, position);
        if (open == std::string_view::npos)
            break;
        const size_t close = pageTemplate.find(PlaceholderMark, open + 1);
        if (close == std::string_view::npos)
            break;
        // In "<H1>£title£</H1>" the name is "title", without its marks.
        const std::string_view name = pageTemplate.substr(open + 1, close - open - 1);
        const Placeholder* found = nullptr;
        for (const Placeholder& placeholder : placeholders) {
            // The search does not stop at a match, so the last of two equal names wins.
            if (placeholder.first == name)
                found = &placeholder;
        }
        if (found == nullptr) {
            // Not a placeholder of ours: the first mark is text, the second may open one.
            page.append(pageTemplate.substr(position, open + 1 - position));
            position = open + 1;
            continue;
        }
        page.append(pageTemplate.substr(position, open - position));
        page += Escaped(found->second);
        position = close + 1;
    }
    // Appends what follows the last placeholder, including a mark that has no partner.
    page.append(pageTemplate.substr(position));
}

bool HtmlTemplateWriter::SaveAsHtml(FileChooserIf& chooser, PromptIf& prompt, const std::string& baseFolder,
                                    const std::string& title, const ListRows& rows) const {
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::Save;
    request.filters = {{"HTML file (*.htm, *html)", "*.htm;*.html"}, {"all files", "*.*"}};
    request.defaultExtension = "html";
    request.folder = baseFolder;
    request.fileName = title + ".html";
    request.confirmOverwrite = true;
    const std::optional<std::string> path = chooser.ChooseFile(request);
    // A cancelled dialog is no error, so no message is shown.
    if (!path)
        return false;
    // The page is complete before the file is replaced.
    if (!ReplaceFileContents(*path, Page(title, rows))) {
        prompt.MessageBox(*path + ": cannot create file", "", PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    return true;
}

} // namespace qor
