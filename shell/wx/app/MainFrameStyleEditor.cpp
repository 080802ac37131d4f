// Edit Styles: the Style Editor over the current configuration.
#include "shell/app/ProfileSettings.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/dialogs/StyleEditorDialog.h"

namespace qor {

void CMainFrame::RunStyleEditor() {
    CSciConfigDialog dialog(this, prompt_, timers_);
    dialog.Open(app_.Settings().editStyle, ConfigFolder(app_.Profile(), app_.Folders().root));
    if (dialog.ShowModal() == int(StyleEditorEnd::Applied))
        SetEditStyle(dialog.Model().ChosenName());
}

} // namespace qor
