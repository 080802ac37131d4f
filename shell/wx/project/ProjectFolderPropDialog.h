// "Project Folder Properties": the title of a project-tree folder.
#pragma once
#include "platform/wx/QorDialog.h"

#include <string>

namespace qor {

class CProjectFolderProp : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 188;

    CProjectFolderProp(wxWindow* parent, const std::string& title);

    bool TransferDataFromWindow() override;
    const std::string& Title() const { return title_; }

private:
    std::string title_;
};

} // namespace qor
