// The Style Editor (template 115) over StyleEditorModel: the configuration text and the sample
// in two editors, the C/ASM choice, and the File menu, which opens from the "File..." button
// (a dialog has no menu bar here) and is rebuilt each time. The editors and the buttons follow
// the window's size as the template's resize rules say. Ends with 1 after "Save and Apply", 0
// after "Abort" or "Close", 2 on Escape or the close box.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/StyleEditorModel.h"

#include <memory>
#include <string>

namespace qor {

class FileChooserIf;
class PromptIf;
class TimerHostIf;
class WxEditorControl;

class CSciConfigDialog : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 115;
    static constexpr uint32_t IdFileMenu = 7291, IdText = 7292, IdPreview = 7293, IdSample = 7294;

    // Without a chooser the standard file dialog asks for names.
    CSciConfigDialog(wxWindow* parent, PromptIf& prompt, TimerHostIf& timers, FileChooserIf* chooser = nullptr);
    ~CSciConfigDialog() override;

    // Shows the configuration `chosenName` names; call before the modal run.
    void Open(const std::string& chosenName, const std::string& configFolder);
    StyleEditorModel& Model() { return *model_; }
    WxEditorControl& TextEditor() { return *text_; }
    WxEditorControl& PreviewEditor() { return *preview_; }

private:
    class Forwarder;
    WxEditorControl* MakeEditor(uint32_t id);
    void Run(CommandId id);
    void ShowFileMenu();
    void OnSize(wxSizeEvent& event);

    std::unique_ptr<FileChooserIf> ownChooser_;
    std::unique_ptr<WxEditorControl> text_;
    std::unique_ptr<WxEditorControl> preview_;
    std::unique_ptr<Forwarder> textForwarder_;
    std::unique_ptr<Forwarder> previewForwarder_;
    std::unique_ptr<StyleEditorModel> model_;
    wxSize initialClient_;
    struct Placement {
        wxWindow* window;
        wxRect rect;
    };
    std::vector<Placement> placements_;
};

} // namespace qor
