// The file dialog of "Add Files": several files at once, and below them the check box "Enable
// project files auto-update after build", which is the profile's "noask" turned round.
#pragma once
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>

#include <cstdint>

namespace qor {

class CMyFileDialog : public wxFileDialog {
public:
    // `noAsk` is the profile value; clicking the check box sets it.
    CMyFileDialog(wxWindow* parent, const wxString& wildcard, int32_t& noAsk);

private:
    class Hook : public wxFileDialogCustomizeHook {
    public:
        explicit Hook(int32_t& noAsk) : noAsk_(noAsk) {}
        void AddCustomControls(wxFileDialogCustomize& customizer) override;

    private:
        int32_t& noAsk_;
    };

    Hook hook_;
};

} // namespace qor
