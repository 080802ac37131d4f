// The find tools' windows: "Find in Document" (114) and "Search and replace" (111), modeless
// and kept by the frame for the whole run, and the modal "Find in Project Files" (167). Their
// logic is FindReplaceController; these classes read the controls and pass them on.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/documents/FindReplaceController.h"

#include <string>
#include <wx/combobox.h>

namespace qor {

class CDocFindDlg : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 114;

    CDocFindDlg(wxWindow* parent, FindToolsParts parts);

    // Fills the history and takes the active editor's selection, then shows the dialog.
    void ShowAgain();
    DocFindController::Form ReadForm() const;

private:
    void OnNext();

    FindToolsParts parts_;
    DocFindController controller_;
};

class CDocReplaceDlg : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 111;

    CDocReplaceDlg(wxWindow* parent, FindToolsParts parts);

    void ShowAgain();
    DocReplaceController::Form ReadForm() const;

private:
    void Run(void (*action)(DocReplaceController&, const DocReplaceController::Form&));
    void UpdateButtons();

    FindToolsParts parts_;
    DocReplaceController controller_;
};

// Whole word, match case, include paths, skip ignored files, in this order.
struct FindInFilesChoice {
    std::string text;
    bool wholeWord = false;
    bool matchCase = false;
    bool includePaths = false;
    bool skipIgnored = false;
};

class CFindDialog : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 167;
    // How long the regular-expression help stays up.
    static constexpr int TipMilliseconds = 32767;

    // `preset`: the text the search field starts with (none when empty).
    CFindDialog(wxWindow* parent, bool offerIncludePaths, const LruList& findHistory, const std::string& preset);

    bool TransferDataFromWindow() override;
    const FindInFilesChoice& Choice() const { return choice_; }

private:
    FindInFilesChoice choice_;
};

// Fills a combo box with a history, most recent first.
void FillHistory(wxComboBox* combo, const LruList& history);

} // namespace qor
