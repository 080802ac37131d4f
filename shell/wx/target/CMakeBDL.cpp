/*
 * Runs the dialog that edits a BdlComposer and saves its text as a board file. The composer holds
 * the state: control events push a choice or the edit texts into it, and ShowComposer then
 * composes the whole text again for the preview. Closing with OK goes through
 * TransferDataFromWindow, which checks, asks for a path, saves, and records the path only on
 * success.
 */
#include "shell/wx/target/CMakeBDL.h"

#include "common/Paths.h"
#include "platform/Prompt.h"
#include "platform/wx/WxText.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {
namespace {

constexpr uint32_t IdTitle = 3501, IdRamSource = 3502, IdSize = 3503, IdSizeLabel = 3504, IdSecond = 3505,
                   IdSecondLabel = 3506, IdDefines = 3528, IdPreview = 3530;

std::string SaveChooser(wxWindow* parent, const std::string& folder, const std::string& name) {
    wxFileDialog chooser(parent, "Save Board Definition", ToWx(folder), ToWx(name), "BDL-Files (*.bdl)|*.bdl",
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return chooser.ShowModal() == wxID_OK ? FromWx(chooser.GetPath()) : std::string();
}

} // namespace

// The handlers outlive this constructor, so the size handler captures `fill` by value; a reference
// would dangle at the first event.
CMakeBDL::CMakeBDL(wxWindow* parent, BdlComposer& composer, std::string saveFolder, PromptIf& prompt)
    : QorDialog(parent, TemplateId), composer_(composer), folder_(std::move(saveFolder)), prompt_(prompt) {
    // Trailing separators go, so "/boards//" becomes "/boards"; the size test keeps a lone "/"
    // from becoming empty.
    while (folder_.size() > 1 && (folder_.back() == '/' || folder_.back() == '\\'))
        folder_.pop_back();
    chooseFile = [this](const std::string& folder, const std::string& name) { return SaveChooser(this, folder, name); };
    const auto fill = [this](uint32_t id, const std::vector<BdlChoice>& choices, int selected) {
        auto* combo = dynamic_cast<wxComboBox*>(Item(id));
        if (!combo)
            return;
        combo->Clear();
        for (const BdlChoice& choice : choices)
            combo->Append(ToWx(choice.text));
        // A negative selection means none is chosen and leaves the list without a selected entry.
        combo->SetSelection(selected >= 0 ? selected : wxNOT_FOUND);
    };
    // The second list's choices depend on the size, so it is filled again after ChooseSize and
    // before the preview.
    Bind(
        wxEVT_COMBOBOX,
        [this, fill](wxCommandEvent& event) {
            composer_.ChooseSize(event.GetSelection());
            fill(IdSecond, composer_.SecondChoices(), composer_.SelectedSecond());
            ShowComposer();
        },
        WxControlFactory::WxIdOf(IdSize));
    Bind(
        wxEVT_COMBOBOX,
        [this](wxCommandEvent& event) {
            composer_.ChooseSecond(event.GetSelection());
            ShowComposer();
        },
        WxControlFactory::WxIdOf(IdSecond));
    for (uint32_t id : {IdTitle, IdDefines}) {
        Bind(
            wxEVT_TEXT,
            [this](wxCommandEvent&) {
                ReadEdits();
                ShowComposer();
            },
            WxControlFactory::WxIdOf(id));
    }
    fill(IdSize, composer_.SizeChoices(), composer_.SelectedSize());
    fill(IdSecond, composer_.SecondChoices(), composer_.SelectedSecond());
    for (uint32_t id : {IdSize, IdSizeLabel})
        if (wxWindow* window = Item(id))
            window->Show(composer_.HasRamEntry());
    for (uint32_t id : {IdSecond, IdSecondLabel})
        if (wxWindow* window = Item(id))
            window->Show(composer_.HasSecondList());
    if (wxWindow* label = Item(IdSecondLabel))
        label->SetLabel(composer_.SecondListLabel());
    if (wxWindow* source = Item(IdRamSource))
        source->SetLabel(ToWx(composer_.RamSource()));
    ShowComposer();
}

void CMakeBDL::ReadEdits() {
    if (auto* title = dynamic_cast<wxTextCtrl*>(Item(IdTitle)))
        composer_.SetTitle(FromWx(title->GetValue()));
    if (auto* defines = dynamic_cast<wxTextCtrl*>(Item(IdDefines)))
        composer_.SetUserDefines(FromWx(defines->GetValue()));
}

void CMakeBDL::ShowComposer() {
    std::string text;
    composer_.ComposeBdlText(text);
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so refreshing the preview does not look
    // like an edit.
    if (auto* preview = dynamic_cast<wxTextCtrl*>(Item(IdPreview)))
        preview->ChangeValue(ToWx(text));
}

// wxWidgets calls this for the OK button, and false keeps the dialog open. The title is checked
// first because it also forms the proposed file name: title "Demo" proposes "Demo.bdl". An empty
// path means the user cancelled, which returns without a message.
bool CMakeBDL::TransferDataFromWindow() {
    ReadEdits();
    if (std::optional<std::string> problem = CheckBdlTitle(composer_.Title())) {
        prompt_.MessageBox(*problem, "", PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    const std::string path = chooseFile(folder_, composer_.Title() + ".bdl");
    if (path.empty())
        return false;
    std::string error;
    if (!composer_.Save(path, error)) {
        prompt_.MessageBox(error, "", PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    // Set only after a successful save, so an empty WrittenPath() tells the caller that nothing
    // was written.
    written_ = path;
    return true;
}

} // namespace qor
