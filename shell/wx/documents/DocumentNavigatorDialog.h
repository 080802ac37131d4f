// Ctrl+Tab's list of open documents (template 260) over NavigatorModel. A poll of the Ctrl key
// stands in for a keyboard hook: when Ctrl is found released the list ends, as it does when an
// item is clicked or Escape or Enter is pressed; the selected document is then activated.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/documents/NavigatorModel.h"

#include <functional>
#include <string>
#include <vector>
#include <wx/listctrl.h>
#include <wx/timer.h>

namespace qor {

class DocumentNavigator : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 260;
    static constexpr int CtrlPollMs = 30;

    // `titles`: the documents by recent use; `fromLast` for Ctrl+Shift+Tab.
    DocumentNavigator(wxWindow* parent, const std::vector<std::string>& titles, bool fromLast);

    // Runs the list until it ends; the index of the document to activate, if any.
    std::optional<size_t> Run();

    // Whether the Ctrl key is down; the smoke tests replace the poll.
    std::function<bool()> ctrlDown;

private:
    wxListCtrl* List() const;
    void ShowSelection();
    void Finish();

    NavigatorModel model_;
    wxTimer poll_;
    int heldKey_ = 0;
};

} // namespace qor
