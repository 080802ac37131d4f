/*
 * Turns a chooser request into one modal wxFileDialog and returns the chosen path, or nothing when
 * the user leaves the dialog without confirming.
 */
#include "platform/wx/WxFileChooser.h"

#include "common/Paths.h"
#include "platform/wx/WxText.h"

#include <wx/filedlg.h>

namespace qor {

std::optional<std::string> WxFileChooser::ChooseFile(const FileChooserRequest& request) {
    std::string wildcard;
    // wx reads the filters as descriptions and patterns in turn, parted by bars: ("Text", "*.txt")
    // and ("All", "*") give "Text|*.txt|All|*". An empty list leaves the wildcard empty.
    for (const auto& [description, pattern] : request.filters)
        wildcard += (wildcard.empty() ? "" : "|") + description + "|" + pattern;
    const bool open = request.mode == FileChooserRequest::Mode::Open;
    long style = open ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE;
    if (!open && request.confirmOverwrite)
        style |= wxFD_OVERWRITE_PROMPT;
    wxFileDialog chooser(parent_, request.title.empty() ? wxString(wxFileSelectorPromptStr) : ToWx(request.title),
                         ToWx(request.folder), ToWx(request.fileName), ToWx(wildcard), style);
    if (chooser.ShowModal() != wxID_OK)
        return std::nullopt;
    std::string path = FromWx(chooser.GetPath());
    if (!open && !request.defaultExtension.empty() && PathExtension(path).empty())
        path += "." + request.defaultExtension;
    return path;
}

} // namespace qor
