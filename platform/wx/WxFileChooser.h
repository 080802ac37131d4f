// The file dialogs of FileChooserIf as the toolkit's own file dialog.
#pragma once
#include "platform/FileChooser.h"

class wxWindow;

namespace qor {

class WxFileChooser : public FileChooserIf {
public:
    explicit WxFileChooser(wxWindow* parent) : parent_(parent) {}

    // A saved name without an extension gets the request's default extension.
    std::optional<std::string> ChooseFile(const FileChooserRequest& request) override;

private:
    wxWindow* parent_;
};

} // namespace qor
