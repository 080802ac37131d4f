// The "Memory View" window: a modeless dialog with the expression box (its drop-down list is the
// shared "LRU-QUICKWATCH" history), the "Refresh" button, the description line and a virtual list
// of the model's rows. Typing restarts a one-shot timer that lets the model evaluate 250 ms after
// the last key; a click on a value cell edits it in place; the right button offers "Save Dump
// into file...". The control ids are those of the view's template (1582, 1583, 1578, 1581).
#pragma once
#include "debugviews/MemoryViewModel.h"

#include <string>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

class wxComboBox;
class wxTextCtrl;

namespace qor {

class FileChooserIf;
class InPlaceEditDoneEvent;

class CMemoryView : public wxDialog {
public:
    static constexpr int ExpressionId = 1582;
    static constexpr int RefreshId = 1583;
    static constexpr int DescriptionId = 1578;
    static constexpr int ListId = 1581;
    static constexpr const char* TipText =
        "Enter an expression based on global symbols and literal values\nDisplay format and amount is determined by "
        "effective size of evaluated expression by default. You may change the number of displayed elements by adding "
        "an optional format specifier: #<Elements>\nSingle structure elements are displayed as a list, multiple "
        "structures as a table.\nYou may enforce a different entry type using a C-like pointer typecast, something "
        "like (typename*). Typename may be any known structure name or one of the predefined types "
        "(short,long,unsigned,WORD,DWORD). You may add a const specifier to enforce code segment for 16 Bit values "
        "(has no effect on full qualified pointers/32 Bit values).\nThe resulting dump may be exported as html or csv "
        "from the context menu.";

    // `history` is the frame's; `title` names the project in dump files, `folder` is where the
    // save dialog starts.
    CMemoryView(wxWindow* parent, WatchEnvironment& env, const ClockIf& clock, LruList& history, FileChooserIf& files,
                std::string title, std::string folder);
    ~CMemoryView() override;

    MemoryViewModel& Model() { return model_; }
    // Shows the expression at once (none: the newest history entry with its count).
    void SetExpression(const std::string* text, int count);
    // The rows follow the model again.
    void ShowModel();
    // Rebuilds the drop-down list from the history, keeping the box's text.
    void FillHistory();
    // Asks for a file and writes the dump; false when nothing was written.
    bool SaveDump();

private:
    class List;

    void OnText(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnChosen(wxCommandEvent& event);
    void OnEditDone(InPlaceEditDoneEvent& event);
    void OnClose(wxCloseEvent& event);

    MemoryViewModel model_;
    LruList& history_;
    FileChooserIf& files_;
    std::string title_;
    std::string folder_;
    wxComboBox* expression_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    List* list_ = nullptr;
    wxTimer typing_;
    bool filling_ = false;
};

} // namespace qor
