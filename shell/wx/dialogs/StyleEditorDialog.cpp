// The Style Editor window; see StyleEditorDialog.h.
#include "shell/wx/dialogs/StyleEditorDialog.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxFileChooser.h"
#include "shell/wx/editor/WxEditorControl.h"
#include "shell/wx/menus/WxPopupMenu.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>

namespace qor {

// Passes an editor's notifications to one member function of the model, so a single class serves
// both editors. The editors get their listeners before the model is built and outlive it in the
// destructor; the check of model_ drops what arrives in those times.
class CSciConfigDialog::Forwarder : public IEditorListener {
public:
    using Handler = void (StyleEditorModel::*)(const EditorNotification&);
    Forwarder(CSciConfigDialog& dialog, Handler handler) : dialog_(dialog), handler_(handler) {}
    void OnEditorNotification(const EditorNotification& notification) override {
        if (dialog_.model_)
            (dialog_.model_.get()->*handler_)(notification);
    }

private:
    CSciConfigDialog& dialog_;
    Handler handler_;
};

CSciConfigDialog::CSciConfigDialog(wxWindow* parent, PromptIf& prompt, TimerHostIf& timers, FileChooserIf* chooser)
    : QorDialog(parent, TemplateId) {
    if (!chooser) {
        ownChooser_ = std::make_unique<WxFileChooser>(this);
        chooser = ownChooser_.get();
    }
    // MakeEditor gives up ownership of the editor it returns, and reset takes it over.
    preview_.reset(MakeEditor(IdPreview));
    text_.reset(MakeEditor(IdText));
    textForwarder_ = std::make_unique<Forwarder>(*this, &StyleEditorModel::OnTextNotification);
    previewForwarder_ = std::make_unique<Forwarder>(*this, &StyleEditorModel::OnPreviewNotification);
    text_->SetListener(textForwarder_.get());
    preview_->SetListener(previewForwarder_.get());
    // Built after both editors because it works on them by reference.
    model_ = std::make_unique<StyleEditorModel>(*text_, *preview_, prompt, *chooser, timers);

    if (auto* sample = dynamic_cast<wxComboBox*>(Item(IdSample))) {
        sample->Append("C");
        sample->Append("ASM");
        sample->SetSelection(0);
        sample->Bind(wxEVT_COMBOBOX, [this, sample](wxCommandEvent&) {
            // Follows the order of the Append calls above: index 1 is ASM, and everything else
            // counts as C.
            model_->ChooseSample(sample->GetSelection() == 1 ? StyleSample::Asm : StyleSample::C);
        });
    }
    // These command ids are also the template's control ids for the two buttons, so one value
    // finds the button and names the command.
    for (CommandId id : {StyleEditorCommand::SaveAndApply, StyleEditorCommand::Close})
        Bind(
            wxEVT_BUTTON, [this, id](wxCommandEvent&) { Run(id); }, WxControlFactory::WxIdOf(id));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ShowFileMenu(); }, WxControlFactory::WxIdOf(IdFileMenu));
    // Bound without an id, so it receives every choice from the popup menu; FromWxId turns the
    // menu id back into the command.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { Run(FromWxId(event.GetId())); });
    // Escape and the close box end at once, unsaved edits lost.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(int(model_->Escape())); });
    // Keeps wxWidgets from turning Escape into a button press, so that the key handler below
    // decides the result code.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && IsModal())
            EndModal(int(model_->Escape()));
        else
            event.Skip();
    });

    // The client size and the rectangles are the base for all later layouts. They must be taken
    // before OnSize is bound and before SetSize below changes the window.
    initialClient_ = GetClientSize();
    for (uint32_t id : {StyleEditorCommand::SaveAndApply, StyleEditorCommand::Close, IdFileMenu, IdSample})
        if (wxWindow* window = Item(id))
            placements_.push_back({window, window->GetRect()});
    // The editors are added by their own windows, since the template controls they replace are
    // gone.
    placements_.push_back({preview_->Control(), preview_->Control()->GetRect()});
    placements_.push_back({text_->Control(), text_->Control()->GetRect()});
    Bind(wxEVT_SIZE, &CSciConfigDialog::OnSize, this);

    // Two thirds of the screen each way, in its middle.
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(parent ? parent : this) == wxNOT_FOUND
                                        ? 0u
                                        : unsigned(wxDisplay::GetFromWindow(parent ? parent : this)))
                              .GetClientArea();
    // Runs with OnSize already bound, so the controls are laid out for the new size.
    SetSize(screen.width * 2 / 3, screen.height * 2 / 3);
    Centre(wxBOTH);
}

CSciConfigDialog::~CSciConfigDialog() {
    // The model stops its timer before the editors it drives go.
    model_.reset();
}

// Puts an editor where the template has a placeholder: position and size are copied, the
// placeholder is destroyed, and the editor takes over its id. Without a placeholder a small
// default rectangle is used. The caller owns the result.
WxEditorControl* CSciConfigDialog::MakeEditor(uint32_t id) {
    wxPoint position(7, 7);
    wxSize size(300, 100);
    if (wxWindow* frame = Item(id)) {
        position = frame->GetPosition();
        size = frame->GetSize();
        frame->Destroy();
    }
    auto editor = std::make_unique<WxEditorControl>();
    editor->Create(this, WxControlFactory::WxIdOf(id), position, size);
    return editor.release();
}

void CSciConfigDialog::Open(const std::string& chosenName, const std::string& configFolder) {
    model_->Open(chosenName, configFolder);
    SetTitle(model_->Title());
}

void CSciConfigDialog::Run(CommandId id) {
    // Any end value other than Open closes the dialog and becomes its modal result. The title is
    // set again first, because a command may have changed it.
    const StyleEditorEnd end = model_->Command(id);
    SetTitle(model_->Title());
    if (end != StyleEditorEnd::Open && IsModal())
        EndModal(int(end));
}

void CSciConfigDialog::ShowFileMenu() {
    // PopupMenu returns when the menu is closed, so the menu can be freed at the end of this
    // method.
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(model_->FileMenu()));
    wxWindow* button = Item(IdFileMenu);
    // Opens just below the button: at y 10 with a height of 20, the menu starts at y 30. Without
    // the button it opens at the default position.
    PopupMenu(menu.get(), button ? button->GetPosition() + wxPoint(0, button->GetSize().y) : wxDefaultPosition);
}

void CSciConfigDialog::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxSize now = GetClientSize();
    // Differences are measured from the first size and not from the last one, so the halves lost
    // in rounding don't add up over many resizes.
    const int dx = now.x - initialClient_.x;
    const int dy = now.y - initialClient_.y;
    const wxWindow* preview = preview_->Control();
    const wxWindow* text = text_->Control();
    for (const Placement& placement : placements_) {
        wxRect rect = placement.rect;
        // The two editors share the extra height and both take the full extra width; the other
        // controls move right. If the window grows by 100 by 51, the preview gets 25 more in
        // height, the text moves down 25 and also grows by 25, and the buttons shift by 100.
        if (placement.window == preview) {
            rect.width += dx;
            rect.height += dy / 2;
        } else if (placement.window == text) {
            rect.y += dy / 2;
            rect.width += dx;
            rect.height += dy / 2;
        } else {
            rect.x += dx;
        }
        // A window shrunk so far that nothing would be left of a control keeps that control's last
        // rectangle.
        if (rect.width > 0 && rect.height > 0)
            placement.window->SetSize(rect);
    }
}

} // namespace qor
