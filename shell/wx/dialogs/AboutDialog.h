// "About Qorlan" (template 100): the program's version and the tree of the installation's
// programs and the configuration's libraries (shell/dialogs/AboutTree.h).
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/AboutTree.h"

namespace qor {

class CAboutDlg : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 100;

    CAboutDlg(wxWindow* parent, const std::string& version, const std::vector<AboutTreeItem>& tree);
};

} // namespace qor
