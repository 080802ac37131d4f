// Pages lie beside the tab strip as siblings made after it, so they paint above it; no
// z-order change is needed.
#include "shell/wx/settings/ProjectSettingsDialog.h"

#include "platform/DialogStyles.h"
#include "platform/wx/QorTabControl.h"
#include "platform/wx/WxText.h"

#include <algorithm>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {

using namespace settings;

// Builds in a fixed order: frame, pages, colours, handlers, then the first ShowForm. A failure
// returns at once with no handlers bound and no form shown, so the caller must look at Error() and
// PageError() before ShowModal.
CSettingN::CSettingN(wxWindow* parent, ProjectSettings& settings)
    : QorDialog(parent, FrameTemplate), settings_(settings) {
    if (!Error().empty())
        return;
    // Controls() is passed twice because the pages' controls are made among the frame's own. That
    // is why Item() can be used below for the controls of both.
    if (!pages_.Attach(Controls(), Controls(), IdPlaceholder))
        return;
    // Every page is created here, once. ShowForm later only shows one and hides the rest, so text
    // typed on a hidden page stays in its control.
    for (size_t page = 0; page < Pages.size(); ++page)
        if (!pages_.CreateControlsFromTemplate(Pages[page].tab, Pages[page].templateId))
            return;
    Controls().ApplyDialogColours();
    BindActions();
    SetTitle(ToWx(settings_.Title()));
    ShowForm();
}

// Connects the controls to the model. Most handlers go through Run, so the model sees the controls
// as they stand and the window then shows what the model made of them. Button, check box and combo
// box events are command events that travel up to the dialog, so they are bound here with the
// control's id.
void CSettingN::BindActions() {
    // The handler keeps its own copy of `action`, since this lambda's parameters are gone by the
    // time a button is pressed.
    auto onButton = [this](uint32_t id, auto action) {
        Bind(
            wxEVT_BUTTON, [this, action](wxCommandEvent&) { Run(action); }, int(id));
    };
    onButton(IdApply, [this] { settings_.Apply(); });
    onButton(IdNew, [this] { settings_.NewConfiguration(); });
    onButton(IdDelete, [this] { settings_.DeleteConfiguration(); });
    onButton(IdDestinationBrowse, [this] { settings_.BrowseDestination(); });
    onButton(IdIncludeFolderBrowse, [this] { settings_.AddIncludeFolder(); });
    onButton(IdLibraryFolderBrowse, [this] { settings_.AddLibraryFolder(); });
    onButton(IdSetDefaults, [this] { settings_.SetDefaults(); });
    onButton(IdLinkSetDefaults, [this] { settings_.LinkSetDefaults(); });
    onButton(IdLibraryBrowse, [this] { settings_.AddLibraries(); });
    onButton(IdOutputSetDefaults, [this] { settings_.OutputSetDefaults(); });
    onButton(IdImageBrowse, [this] { settings_.BrowseImage(); });
    onButton(IdRandomizeKey, [this] { settings_.RandomizeKey(); });
    onButton(IdMakeEfu, [this] { settings_.MakeEfuFile(); });
    onButton(IdCxxxSetDefaults, [this] { settings_.ApplyBoardPresets(); });
    // The key's display follows each keystroke.
    Bind(
        wxEVT_TEXT,
        [this](wxCommandEvent&) {
            if (!showing_)
                Run([this] { settings_.AesKeyChanged(); });
        },
        int(IdAesKey));
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // This handler does not use Run, so it reads the controls itself. A true answer closes
            // the dialog as OK; a false one leaves it open without copying the form back.
            ReadForm();
            if (settings_.OptimDebug())
                EndModal(IdOk);
        },
        int(IdOptimDebug));
    auto onCheck = [this](uint32_t id, auto action) {
        Bind(
            wxEVT_CHECKBOX,
            [this, action](wxCommandEvent&) {
                if (!showing_)
                    Run(action);
            },
            int(id));
    };
    onCheck(IdIdataAuto, [this] { settings_.IdataAutoClicked(); });
    onCheck(IdCodeHighAuto, [this] { settings_.CodeHighAutoClicked(); });
    onCheck(IdCodeUseDefault, [this] { settings_.CodeUseDefaultClicked(); });
    onCheck(IdXdataAfterCode, [this] { settings_.XdataAfterCodeClicked(); });
    onCheck(IdLibraryModeBox, [this] { settings_.LibraryModeClicked(); });
    onCheck(IdFixedBootloader, [this] { settings_.FixedBootloaderClicked(); });
    onCheck(IdEmbedImage, [this] { settings_.EmbedImageClicked(); });
    // The id is captured by value because the handler runs long after the loop, and the model
    // needs it to know which box was clicked.
    for (uint32_t id : {IdXioA, IdXioB, IdHostPorts, IdExternalSync, IdNoSdrInit})
        onCheck(id, [this, id] { settings_.CxxxBoxClicked(id); });
    // A field checked when it loses the focus: the text as typed goes to the form first.
    auto onFocusLost = [this](uint32_t id, auto action) {
        // Focus events do not travel up to the parent as command events do, so the handler has to
        // be bound to the control itself.
        if (wxWindow* window = Item(id))
            window->Bind(wxEVT_KILL_FOCUS, [this, action](wxFocusEvent& event) {
                // Skip lets the native control finish its own focus handling, which wx requires of
                // a focus handler.
                event.Skip();
                if (!showing_)
                    Run(action);
            });
    };
    // These fields share one check, which is not told which of them lost the focus.
    for (uint32_t id :
         {IdSignature, IdDfuVendor, IdDfuProduct, IdDfuId, IdDfuLoadAddress, IdVersion, IdFill, IdSplitAddress})
        onFocusLost(id, [this] { settings_.CheckOutputPage(); });
    onFocusLost(IdImageFile, [this] { settings_.ImageFileFocusLost(); });
    auto onChoice = [this](uint32_t id, auto action) {
        Bind(
            wxEVT_COMBOBOX,
            [this, action](wxCommandEvent&) {
                if (!showing_)
                    Run(action);
            },
            int(id));
    };
    // The selection is read inside the action, after Run has called ReadForm. Read any earlier, it
    // would still be the old one.
    onChoice(IdConfigList, [this] {
        // The model puts the selection back on the edited configuration until the switch is done.
        settings_.SelectConfiguration(settings_.Form().Selection(IdConfigList));
    });
    onChoice(IdChip, [this] { settings_.ChipChanged(); });
    onChoice(IdCodeMapping, [this] { settings_.CodeMappingChanged(); });
    onChoice(IdBoard, [this] { settings_.BoardChanged(); });
    onChoice(IdCs0Type, [this] { settings_.Cs0TypeChanged(); });
    onChoice(IdCs1Type, [this] { settings_.Cs1TypeChanged(); });
    onChoice(IdCs0Time, [this] { settings_.Cs0TimeChanged(); });
    onChoice(IdCs1Time, [this] { settings_.Cs1TimeChanged(); });
    onChoice(IdXcsDecode, [this] { settings_.XcsDecodeChanged(); });
    onChoice(IdMemoryConfiguration, [this] { settings_.MemoryConfigurationChanged(); });
    for (uint32_t id : {IdPageOrder, IdSizeA, IdSizeB, IdWaitA1, IdWaitA2, IdWaitB1, IdWaitB2, IdRamSplit,
                        IdWyxReserved, IdSdramConfig, IdMemoryClock, IdOscillator, IdBootSource, IdBusClass})
        onChoice(id, [this, id] { settings_.CxxxChoiceChanged(id); });
    if (wxWindow* destination = Item(IdDestination))
        destination->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            if (!showing_)
                Run([this] { settings_.DestinationFocusLost(); });
        });
    // The toolkit always shows one button of a group as chosen, so a group follows the user's
    // clicks instead of the buttons' state: a group the configuration leaves without a choice
    // keeps none.
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        // Bound without an id, this handler gets the clicks of every radio button in the dialog.
        // Ids that wx assigns by itself are negative and belong to no control of the form.
        if (showing_ || event.GetId() <= 0)
            return;
        const uint32_t id = uint32_t(event.GetId());
        // The click must be recorded here because ReadForm passes over radio buttons, so Run alone
        // would not bring it to the model. Stack and output mode radios then run an action; any
        // other radio only changes the form.
        settings_.Form().ClickRadio(id);
        if (std::find(StackRadios.begin(), StackRadios.end(), id) != StackRadios.end())
            Run([this] { settings_.StackChoiceClicked(); });
        else if (std::find(OutputModeRadios.begin(), OutputModeRadios.end(), id) != OutputModeRadios.end())
            Run([this] { settings_.CheckOutputPage(); });
    });
    if (auto* tabs = dynamic_cast<QorTabControl*>(Item(IdTabs)))
        tabs->Bind(QOR_EVT_TAB_SELCHANGE, [this](wxCommandEvent& event) { ClickTab(event.GetInt()); });
}

void CSettingN::ClickTab(int tab) {
    Run([this, tab] { settings_.SelectTab(tab); });
}

// Copies the model's form into the controls. Texts, lists and tabs are compared first and written
// only when they differ, so a refresh after each keystroke does not disturb the field being typed
// in.
void CSettingN::ShowForm() {
    // Set while the controls are being changed, so that events caused by the copying, such as a
    // lost focus, do not start another Run inside this one.
    showing_ = true;
    SettingsForm& form = settings_.Form();
    // The page host also shows and hides the page's texts without an id; the form then decides
    // about each control that has one.
    const int shown = settings_.ShownPage();
    // The page host knows a page by its template id, not by its index, so the shown index is
    // translated. A negative index means no page, passed on as -1.
    pages_.ShowPage(shown >= 0 ? int(Pages[size_t(shown)].templateId) : -1);
    for (const SettingsControl& c : form.Controls()) {
        // Both values are the template's -1, as a 16-bit and as a 32-bit id. Many controls may
        // share it, so it cannot be used to find one.
        wxWindow* window = c.id == 0xFFFF || c.id == 0xFFFFFFFF ? nullptr : Item(c.id);
        // The tab strip is filled further down, and the placeholder belongs to the page host.
        if (!window || c.id == IdTabs || c.id == IdPlaceholder)
            continue;
        if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
            // ChangeValue sends no wxEVT_TEXT, which SetValue would. Leaving an equal text alone
            // also keeps the cursor in place while the user types.
            if (FromWx(text->GetValue()) != c.text)
                text->ChangeValue(ToWx(c.text));
            // Edits the template makes read-only stay so; the form only adds to them.
            if (c.readOnly)
                text->SetEditable(false);
            else if (!(c.style & dlg::ES_READONLY))
                text->SetEditable(true);
        } else if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
            check->SetValue(c.checked);
        } else if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
            // Only the chosen button is set, as that clears the others of its group. For a group
            // without a choice nothing is set, whatever the toolkit shows.
            if (c.checked)
                radio->SetValue(true);
        } else if (auto* list = dynamic_cast<wxComboBox*>(window)) {
            // The lists are equal only if count and every entry match; the loop stops at the first
            // difference. An unchanged list is not rebuilt.
            bool same = list->GetCount() == c.items.size();
            for (size_t i = 0; same && i < c.items.size(); ++i)
                same = FromWx(list->GetString(unsigned(i))) == c.items[i];
            if (!same) {
                list->Clear();
                for (const std::string& item : c.items)
                    list->Append(ToWx(item));
            }
            // This has to follow the rebuilding, because Clear drops the selection.
            list->SetSelection(c.selection);
        } else if (auto* label = dynamic_cast<wxStaticText*>(window)) {
            if (FromWx(label->GetLabel()) != c.text)
                label->SetLabel(ToWx(c.text));
        }
        // This comes after ShowPage, so for controls with an id the form's own visibility has the
        // last word.
        window->Enable(c.enabled);
        window->Show(c.visible);
    }
    // The Output page's status line: red while it warns, green otherwise.
    if (wxWindow* status = Item(IdOutputStatus))
        status->SetForegroundColour(settings_.OutputWarning() ? wxColour(255, 0, 0) : wxColour(0, 128, 0));
    if (auto* tabs = dynamic_cast<QorTabControl*>(Item(IdTabs))) {
        const std::vector<std::string>& wanted = settings_.Tabs();
        bool same = tabs->GetItemCount() == int(wanted.size());
        for (int i = 0; same && i < tabs->GetItemCount(); ++i)
            same = tabs->GetItemText(i) == wanted[size_t(i)];
        if (!same) {
            tabs->DeleteAllItems();
            for (const std::string& text : wanted)
                tabs->AddTab(text);
        }
        // The index refers to the model's list of tabs, so it is set only once the strip holds
        // that list.
        tabs->SetCurSel(settings_.CurrentTab());
        tabs->Refresh();
    }
    // A request for the focus counts once. It is cleared even if the control is not found, or each
    // later refresh would pull the focus back there.
    if (form.focus != 0) {
        if (wxWindow* window = Item(form.focus))
            window->SetFocus();
        form.focus = 0;
    }
    // Also a single request, served after the focus has moved so that the selection is made in the
    // field the user ends up in.
    if (form.selectAllOf != 0) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(Item(form.selectAllOf)))
            text->SelectAll();
        form.selectAllOf = 0;
    }
    showing_ = false;
}

// Copies texts, check boxes and list selections into the form, for hidden pages too, since their
// controls exist all the time. Radio buttons are left out because the form follows their clicks,
// and labels because the user cannot change them.
void CSettingN::ReadForm() {
    SettingsForm& form = settings_.Form();
    for (const SettingsControl& c : form.Controls()) {
        wxWindow* window = c.id == 0xFFFF || c.id == 0xFFFFFFFF ? nullptr : Item(c.id);
        if (!window)
            continue;
        if (auto* text = dynamic_cast<wxTextCtrl*>(window))
            form.SetText(c.id, FromWx(text->GetValue()));
        else if (auto* check = dynamic_cast<wxCheckBox*>(window))
            form.SetChecked(c.id, check->GetValue());
        else if (auto* list = dynamic_cast<wxComboBox*>(window))
            form.Select(c.id, list->GetSelection());
    }
}

// Runs when the dialog is confirmed; returning false keeps it open. The form is shown again in
// either case, so after a refusal the user sees the model's values and the field it wants in
// focus.
bool CSettingN::TransferDataFromWindow() {
    ReadForm();
    const bool closes = settings_.Ok();
    ShowForm();
    return closes;
}

} // namespace qor
