// The Table Helper window; see TableHelperDialog.h.
#include "shell/wx/doctools/TableHelperDialog.h"

#include "platform/Prompt.h"
#include "platform/SettingsStore.h"
#include "platform/wx/WxFileChooser.h"
#include "platform/wx/WxText.h"
#include "shell/wx/doctools/MathPreview.h"
#include "tools/tables/NumberText.h"
#include "tools/tables/TableBinWriter.h"
#include "tools/tables/TableTextWriter.h"

#include <charconv>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {

namespace {

// The constructor reads and StoreProfile writes the same keys in this section, so a key renamed in
// one place must be renamed in the other, or the field falls back to its default.
constexpr const char* TableHelperSection = "TableHelper";

// A missing control or one that is not a text field gives an empty string, so callers cannot tell
// it from a blank field.
std::string TextOf(const QorDialog& dialog, uint32_t id) {
    auto* field = dynamic_cast<wxTextCtrl*>(dialog.Item(id));
    return field ? FromWx(field->GetValue()) : std::string();
}

} // namespace

// chooser_ is set from ownChooser_, which works because the header declares ownChooser_ first and
// members are initialized in that order.
TableHelper::TableHelper(wxWindow* parent, const std::string& folder, int format, SettingsStore& profile,
                         PromptIf& prompt, ClipboardWriter clipboard)
    : QorDialog(parent, TemplateId), folder_(folder), profile_(profile), prompt_(prompt),
      clipboard_(std::move(clipboard)), ownChooser_(std::make_unique<WxFileChooser>(this)),
      chooser_(ownChooser_.get()) {
    // The plot takes the place of its frame in the template.
    wxPoint position(10, 10);
    wxSize size(300, 200);
    if (wxWindow* frame = Item(IdPlot)) {
        position = frame->GetPosition();
        size = frame->GetSize();
        frame->Hide();
    }
    // The dialog is the plot's parent and deletes it with its other children; preview_ only points
    // to it.
    preview_ = new MathPreview(this, position, size);
    preview_->SetFormat(format);
    if (auto* formats = dynamic_cast<wxComboBox*>(Item(IdFormat))) {
        for (int i = 0; i < TableFormatCount; ++i)
            formats->Append(ToWx(TableFormatAt(i).listText));
        // Selecting an entry by code raises no combo box event, so the plot was given the format
        // directly above.
        formats->SetSelection(format);
    }
    // ChangeValue, unlike SetValue, sends no text event. The stored texts therefore reach the plot
    // only through the calls at the end of the constructor.
    auto set = [this](uint32_t id, const std::string& text) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(Item(id)))
            field->ChangeValue(ToWx(text));
    };
    set(IdFormula, profile_.GetString(TableHelperSection, "Expression", "ln(x)"));
    set(IdXStart, profile_.GetString(TableHelperSection, "XStart", "0.0"));
    set(IdXEnd, profile_.GetString(TableHelperSection, "XEnd", "1.0"));
    set(IdSteps, profile_.GetString(TableHelperSection, "XSteps", "128"));
    set(IdSymbol, profile_.GetString(TableHelperSection, "Symbolname", ""));
    if (auto* pairs = dynamic_cast<wxCheckBox*>(Item(IdPairs)))
        pairs->SetValue(profile_.GetInt(TableHelperSection, "ValueDeltaPairs", 0) != 0);

    Bind(
        wxEVT_TEXT,
        [this](wxCommandEvent&) {
            preview_->SetFormula(TextOf(*this, IdFormula));
            ShowYLabels();
        },
        IdFormula);
    // SetRange takes both ends at once, so an edit of either field reads both again.
    for (uint32_t id : {IdXStart, IdXEnd})
        Bind(
            wxEVT_TEXT,
            [this](wxCommandEvent&) {
                preview_->SetRange(TableBoundValue(TextOf(*this, IdXStart)), TableBoundValue(TextOf(*this, IdXEnd)));
                ShowYLabels();
            },
            id);
    Bind(
        wxEVT_TEXT,
        [this](wxCommandEvent&) {
            const std::string text = TextOf(*this, IdSteps);
            unsigned steps = 0;
            // A leading number is enough: "12abc" gives 12. Empty text, a leading space or sign,
            // or a number too large for unsigned leaves steps at 0. No label update follows, since
            // the labels do not depend on the step count.
            std::from_chars(text.data(), text.data() + text.size(), steps);
            preview_->SetSteps(steps);
        },
        IdSteps);
    Bind(
        wxEVT_COMBOBOX,
        [this](wxCommandEvent& event) {
            preview_->SetFormat(event.GetSelection());
            ShowYLabels();
        },
        IdFormat);
    // Bound after the base's handler of button 1, so it runs first and replaces it.
    Bind(wxEVT_BUTTON, &TableHelper::OnInsert, this, IdOk);
    Bind(wxEVT_BUTTON, &TableHelper::OnSave, this, IdSaveAsFile);

    // First feed of the plot from the fields, with the same conversions as the edit handlers
    // above. The labels come last because they read the formula and range back from the plot.
    preview_->SetFormula(TextOf(*this, IdFormula));
    preview_->SetRange(TableBoundValue(TextOf(*this, IdXStart)), TableBoundValue(TextOf(*this, IdXEnd)));
    const std::string steps = TextOf(*this, IdSteps);
    unsigned count = 0;
    std::from_chars(steps.data(), steps.data() + steps.size(), count);
    preview_->SetSteps(count);
    ShowYLabels();
}

// Defined here because the header only forward-declares FileChooserIf, and the unique_ptr needs
// the complete type to delete it.
TableHelper::~TableHelper() = default;

// Evaluates the formula at both ends of the range, taking formula, format and range from the plot
// and not from the fields. Call it after the plot's setters, or the labels show the previous
// state. An invalid formula blanks both labels without being evaluated.
void TableHelper::ShowYLabels() {
    const TableFunction y(preview_->Compiled(), TableFormatAt(preview_->Format()), preview_->XStart(),
                          preview_->XEnd());
    const bool valid = preview_->Compiled().Valid();
    if (auto* label = dynamic_cast<wxStaticText*>(Item(IdYStart)))
        label->SetLabelText(valid ? ToWx("Y Start: " + FixedText(y(preview_->XStart()), 3)) : wxString());
    if (auto* label = dynamic_cast<wxStaticText*>(Item(IdYEnd)))
        label->SetLabelText(valid ? ToWx("Y End: " + FixedText(y(preview_->XEnd()), 3)) : wxString());
}

// Collects the texts as typed; checking and parsing are left to BuildTable.
TableRequest TableHelper::ReadFields() const {
    TableRequest request;
    request.formula = TextOf(*this, IdFormula);
    request.xStartText = TextOf(*this, IdXStart);
    request.xEndText = TextOf(*this, IdXEnd);
    request.stepsText = TextOf(*this, IdSteps);
    request.symbol = TextOf(*this, IdSymbol);
    // With nothing selected GetSelection returns -1, which becomes format 0.
    if (auto* formats = dynamic_cast<wxComboBox*>(Item(IdFormat)))
        request.format = std::max(formats->GetSelection(), 0);
    if (auto* pairs = dynamic_cast<wxCheckBox*>(Item(IdPairs)))
        request.valueDeltaPairs = pairs->GetValue();
    return request;
}

// Common first step of both buttons. On failure the message is shown, the profile stays as it was
// and false tells the caller to leave the dialog open; request has been overwritten by then all
// the same.
bool TableHelper::Build(TableRequest& request, TableData& data) {
    request = ReadFields();
    std::string message, caption;
    if (!BuildTable(request, data, message, caption)) {
        prompt_.MessageBox(message, caption, PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    StoreProfile(request);
    return true;
}

// Stores the typed texts rather than parsed values, so the next dialog shows them unchanged. The
// format is not stored: it comes from the constructor's argument each time.
void TableHelper::StoreProfile(const TableRequest& request) {
    profile_.SetString(TableHelperSection, "Expression", request.formula);
    profile_.SetString(TableHelperSection, "XStart", request.xStartText);
    profile_.SetString(TableHelperSection, "XEnd", request.xEndText);
    profile_.SetString(TableHelperSection, "XSteps", request.stepsText);
    profile_.SetString(TableHelperSection, "Symbolname", request.symbol);
    profile_.SetInt(TableHelperSection, "ValueDeltaPairs", request.valueDeltaPairs ? 1 : 0);
}

void TableHelper::OnInsert(wxCommandEvent&) {
    TableRequest request;
    TableData data;
    if (!Build(request, data))
        return;
    // When the clipboard cannot be had the text is lost, but the dialog still closes.
    insert_ = clipboard_(WriteTableText(request, data));
    Finish(IdOk);
}

// Build has stored the fields before the chooser opens, so they are kept even if the user then
// cancels it. A cancelled chooser or a failed write leaves the dialog open for another try.
void TableHelper::OnSave(wxCommandEvent&) {
    TableRequest request;
    TableData data;
    if (!Build(request, data))
        return;
    FileChooserRequest save;
    save.mode = FileChooserRequest::Mode::Save;
    save.title = "Save as File";
    save.filters = {{"BIN file (*.bin)", "*.bin"}, {"all files", "*.*"}};
    save.defaultExtension = "bin";
    save.folder = folder_;
    // The proposed name uses the symbol from the built table, not the raw field: the symbol "sine"
    // proposes "sine.bin".
    save.fileName = data.symbol + ".bin";
    save.confirmOverwrite = true;
    const std::optional<std::string> path = chooser_->ChooseFile(save);
    if (!path)
        return;
    std::string message;
    if (!WriteTableBin(*path, data, TableFormatAt(request.format), message)) {
        prompt_.MessageBox(message, "Table Helper", PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    // Closes with the cancel code and leaves insert_ false, as a saved file puts nothing into the
    // source.
    Finish(IdCancel);
}

// EndModal is allowed only while the modal loop runs. A dialog shown modeless is just hidden, and
// the code is dropped.
void TableHelper::Finish(int code) {
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

} // namespace qor
