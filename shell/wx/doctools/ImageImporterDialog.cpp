// The Image Importer window; see ImageImporterDialog.h.
#include "shell/wx/doctools/ImageImporterDialog.h"

#include "common/ResourceStrings.h"
#include "common/TextHelpers.h"
#include "platform/Prompt.h"
#include "platform/SettingsStore.h"
#include "platform/wx/WxText.h"
#include "shell/wx/doctools/FontPreviewConfig.h"
#include "shell/wx/doctools/ImageFontPreview.h"
#include "shell/wx/doctools/ImagePreview.h"
#include "tools/images/BitmapTableWriter.h"
#include "tools/images/FontPreviewModel.h"
#include "tools/images/FontTableWriter.h"
#include "tools/images/PictureEditing.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/tooltip.h>

namespace qor {

namespace {

// Joins the caller's importer state to a picture preview, a font preview and the template's
// controls. Most changes of what is shown end in ShowSelection, which hands the selected picture
// to the picture preview and its statistics to the font preview. The previews work on pictures
// owned by the state, so the list must be filled again whenever those pictures are replaced.
// Embedding writes the state out as source text, passes it to the clipboard function and closes
// the window; the caller then asks InsertFlag whether to paste.
constexpr const char* Section = tools::ImporterSettings::Section;

// Dropped files reach the dialog's loader; only BMP, JPEG and PNG files are taken from a drop.
class ImporterDropTarget : public wxFileDropTarget {
public:
    explicit ImporterDropTarget(std::function<void(const std::vector<std::string>&)> drop) : drop_(std::move(drop)) {}
    // Returning true tells wxWidgets that the drop was accepted, whatever the callback did with
    // the names.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> paths;
        for (const wxString& name : names)
            paths.push_back(FromWx(name));
        drop_(paths);
        return true;
    }

private:
    std::function<void(const std::vector<std::string>&)> drop_;
};

// Decides by the end of the name alone, ignoring case: "a.Png" passes, "a.gif" does not. The
// contents are first looked at when the file is loaded.
bool DroppableFile(const std::string& path) {
    for (const char* extension : {".BMP", ".JPG", ".PNG"})
        if (HasSuffixNoCase(path, extension))
            return true;
    return false;
}

} // namespace

// The order matters: the previews are created first, then given the stored settings and callbacks,
// and then FillImageList runs, which already uses both of them. The profile is read once into
// settings_, which serves as the source of the starting values.
ImageImporter::ImageImporter(wxWindow* parent, tools::ImporterState& state, SettingsStore& profile, PromptIf& prompt,
                             ClipboardWriter clipboard)
    : QorDialog(parent, TemplateId), state_(state), profile_(profile), prompt_(prompt),
      clipboard_(std::move(clipboard)), settings_(tools::ImporterSettings::Read(profile)) {
    preview_ = static_cast<ImagePreview*>(Replace(IdPreview, [this](const wxPoint& at, const wxSize& size) {
        return new ImagePreview(this, WxControlFactory::WxIdOf(IdPreview), at, size);
    }));
    fontPreview_ = static_cast<ImageFontPreview*>(Replace(IdFontPreview, [this](const wxPoint& at, const wxSize& size) {
        return new ImageFontPreview(this, WxControlFactory::WxIdOf(IdFontPreview), at, size, state_);
    }));
    zoom_ = static_cast<wxSpinCtrl*>(Replace(IdZoom, [this](const wxPoint& at, const wxSize& size) {
        return new wxSpinCtrl(this, WxControlFactory::WxIdOf(IdZoom), wxString(), at, size, wxSP_ARROW_KEYS, 1, 16,
                              settings_.zoom);
    }));
    fontZoom_ = static_cast<wxSpinCtrl*>(Replace(IdFontZoom, [this](const wxPoint& at, const wxSize& size) {
        return new wxSpinCtrl(this, WxControlFactory::WxIdOf(IdFontZoom), wxString(), at, size, wxSP_ARROW_KEYS, 1, 16,
                              settings_.fontZoom);
    }));

    preview_->SetThreshold(settings_.threshold);
    preview_->SetInverted(settings_.inverted);
    preview_->SetZoom(settings_.zoom);
    // An edit in the picture preview changes pixels that the sample text may show as well, so the
    // font preview has to repaint.
    preview_->fontPreviewChanged = [this] { fontPreview_->Refresh(); };
    fontPreview_->SetZoom(settings_.fontZoom);
    fontPreview_->SetInverted(settings_.inverted);
    fontPreview_->SetSampleText(settings_.fontPreviewText);
    fontPreview_->selectGlyph = [this](int code) { SelectGlyph(code); };
    fontPreview_->editSampleText = [this](const std::string& current) {
        // The new sample text goes to the profile at once, so it stays even if the importer is
        // closed without embedding. After Cancel there is no text and the profile is left alone.
        std::optional<std::string> text = FontPreviewConfig::Ask(this, current);
        if (text)
            profile_.SetString(Section, "FontPreviewText", *text);
        return text;
    };
    if (auto* slider = dynamic_cast<wxSlider*>(Item(IdThreshold))) {
        slider->SetRange(0, 255);
        slider->SetValue(settings_.threshold);
    }
    if (auto* inverted = dynamic_cast<wxCheckBox*>(Item(IdInverted)))
        inverted->SetValue(settings_.inverted);
    // Indexed by the distance from IdUp, so the arrows must stand in the order of the four
    // consecutive ids: IdLeft is 1629 - 1627 = 2, which gives wxART_GO_BACK.
    const wxArtID arrows[] = {wxART_GO_UP, wxART_GO_DOWN, wxART_GO_BACK, wxART_GO_FORWARD};
    for (uint32_t id = IdUp; id <= IdRight; ++id)
        if (auto* button = dynamic_cast<wxButton*>(Item(id)))
            button->SetBitmap(wxArtProvider::GetBitmap(arrows[id - IdUp], wxART_BUTTON));
    // An incomplete font cannot be written out; OnEmbed checks the same mode again.
    if (wxWindow* embed = Item(IdOk))
        embed->Enable(state_.mode != tools::ImporterMode::FontIncomplete);
    // Loading empties the picture list, which would take the glyph pictures away from a
    // re-imported font.
    if (wxWindow* load = Item(IdLoad))
        load->Enable(state_.mode != tools::ImporterMode::Font);
    fontZoom_->Show(state_.mode == tools::ImporterMode::Font);
    FillImageList();
    SetToolTips();
    // The window takes ownership of the drop target and deletes it.
    SetDropTarget(new ImporterDropTarget([this](const std::vector<std::string>& paths) {
        // A drop replaces the pictures; a re-imported font is never thrown away by one.
        if (state_.mode != tools::ImporterMode::Pictures)
            return;
        std::vector<std::string> taken, refused;
        for (const std::string& path : paths)
            (DroppableFile(path) ? taken : refused).push_back(path);
        // LoadFiles reports the files it could not read by itself, so a mixed drop may bring two
        // messages: that one and the one for the refused names below.
        LoadFiles(taken);
        if (!refused.empty())
            prompt_.MessageBox(JoinStrings(refused, "\r\n"), "Unable to load Files", PromptButtons::Ok,
                               PromptIcon::Warning);
    }));

    // The threshold goes to the preview but not to the profile; storing it waits for OnEmbed. The
    // same holds for the inversion, while both zoom values are stored at each change.
    Bind(
        wxEVT_SLIDER, [this](wxCommandEvent& e) { preview_->SetThreshold(e.GetInt()); }, IdThreshold);
    Bind(
        wxEVT_CHECKBOX,
        [this](wxCommandEvent& e) {
            preview_->SetInverted(e.IsChecked());
            fontPreview_->SetInverted(e.IsChecked());
        },
        IdInverted);
    Bind(
        wxEVT_SPINCTRL,
        [this](wxSpinEvent& e) {
            preview_->SetZoom(e.GetPosition());
            profile_.SetInt(Section, "Zoom", e.GetPosition());
        },
        IdZoom);
    Bind(
        wxEVT_SPINCTRL,
        [this](wxSpinEvent& e) {
            fontPreview_->SetZoom(e.GetPosition());
            profile_.SetInt(Section, "FontZoom", e.GetPosition());
        },
        IdFontZoom);
    // Covers choices made by the user; a selection set from code sends no event, so SelectImage
    // calls ShowSelection itself.
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { ShowSelection(); }, IdImages);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ScrollSelected(0, -1); }, IdUp);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ScrollSelected(0, 1); }, IdDown);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ScrollSelected(-1, 0); }, IdLeft);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ScrollSelected(1, 0); }, IdRight);
    Bind(wxEVT_BUTTON, &ImageImporter::OnLoad, this, IdLoad);
    // Bound after the base's handler of button 1, so it runs first and replaces it.
    Bind(wxEVT_BUTTON, &ImageImporter::OnEmbed, this, IdOk);
}

// Exchanges a template control for one made in code, at the same place and size. The placeholder
// is destroyed before make runs, so the two do not exist side by side under one id. If the
// template has no such control, the new one is made at (0, 0) with a size of 50 by 20.
wxWindow* ImageImporter::Replace(uint32_t id, const std::function<wxWindow*(const wxPoint&, const wxSize&)>& make) {
    wxPoint at(0, 0);
    wxSize size(50, 20);
    if (wxWindow* placeholder = Item(id)) {
        at = placeholder->GetPosition();
        size = placeholder->GetSize();
        placeholder->Destroy();
    }
    return make(at, size);
}

void ImageImporter::SetToolTips() {
    // The time is in milliseconds, here 32767, or nearly 33 seconds. The setting is static and so
    // applies to the tooltips of the whole program.
    wxToolTip::SetAutoPop(0x7FFF);
    // Control ids double as string ids: the tip of control 1621 is resource string 1621. A control
    // without a string gets no tip.
    for (uint32_t id = IdLoad; id <= IdFontZoom; ++id) {
        wxWindow* control = Item(id);
        if (!control)
            continue;
        std::string text;
        // Outside font mode this window shows statistics, so the resource text for it is passed
        // over.
        if (id == IdFontPreview && state_.mode != tools::ImporterMode::Font)
            text = "Display image statistics for regular images.";
        else if (!LoadResString(id, text))
            continue;
        control->SetToolTip(ToWx(text));
    }
}

// Rebuilds the list in the order of state_.Images(), because a list index is used directly as an
// index into the pictures. Then it selects the first one, or -1 when there are none, which clears
// both previews.
void ImageImporter::FillImageList() {
    auto* list = dynamic_cast<wxComboBox*>(Item(IdImages));
    if (list) {
        list->Clear();
        for (const auto& image : state_.Images())
            list->Append(ToWx(image->getFilename()));
    }
    SelectImage(state_.Images().empty() ? -1 : 0);
}

// Gives -1 both when nothing is selected and when the template has no list, so callers must check
// before indexing.
int ImageImporter::SelectedImage() const {
    auto* list = dynamic_cast<wxComboBox*>(Item(IdImages));
    return list ? list->GetSelection() : -1;
}

// SetSelection sends no combo box event, so the previews are updated by hand here.
void ImageImporter::SelectImage(int index) {
    if (auto* list = dynamic_cast<wxComboBox*>(Item(IdImages)))
        list->SetSelection(index);
    ShowSelection();
}

// An index outside the pictures becomes a null picture, and that null goes to the preview and to
// PictureInformation alike.
void ImageImporter::ShowSelection() {
    const int index = SelectedImage();
    tools::MemoryImage* image = index >= 0 && static_cast<size_t>(index) < state_.Images().size()
                                    ? state_.Images()[static_cast<size_t>(index)].get()
                                    : nullptr;
    preview_->SetImage(image);
    fontPreview_->SetInformation(tools::PictureInformation(image));
}

// Ignores codes outside the font or the glyph table: with a font from 32 to 126, codes 31 and 127
// do nothing. A shared glyph is looked up under its owner's code, then found in the list by
// comparing picture pointers. If no entry matches, the selection stays as it was.
void ImageImporter::SelectGlyph(int code) {
    if (state_.mode != tools::ImporterMode::Font || code < state_.font.first || code > state_.font.last ||
        code >= tools::GlyphTableSize)
        return;
    const tools::MemoryImage* image = state_.Glyphs()[static_cast<size_t>(state_.OwnerCode(code))].image;
    const auto& images = state_.Images();
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].get() == image)
            SelectImage(static_cast<int>(i));
}

// Setting the slider from code sends no slider event, so the preview is told separately.
void ImageImporter::SetThreshold(int threshold) {
    if (auto* slider = dynamic_cast<wxSlider*>(Item(IdThreshold)))
        slider->SetValue(threshold);
    preview_->SetThreshold(threshold);
}

void ImageImporter::ScrollSelected(int dx, int dy) {
    const int index = SelectedImage();
    if (index < 0 || static_cast<size_t>(index) >= state_.Images().size())
        return;
    // This changes the picture's pixels behind the preview's back. RenderAgain is needed to renew
    // the one-bit rendering; a mere repaint would show the old one. The font preview reads the
    // pictures while painting, so a refresh is enough there.
    tools::ScrollPicture(*state_.Images()[static_cast<size_t>(index)], dx, dy);
    preview_->RenderAgain();
    fontPreview_->Refresh();
}

void ImageImporter::LoadFiles(const std::vector<std::string>& paths) {
    state_.ClearImages();
    std::vector<std::string> failed;
    for (const std::string& path : paths) {
        std::string error;
        if (std::unique_ptr<tools::MemoryImage> image = tools::MemoryImage::Load(path, error))
            state_.AddImage(std::move(image));
        else
            failed.push_back(path);
    }
    // The first picture that loaded sets the starting folder for the next Load. If none loaded,
    // the earlier entry stays.
    if (!state_.Images().empty())
        profile_.SetString(Section, "LastFile", state_.Images().front()->getFilename());
    // Must come before the message box: the preview holds a plain pointer to a picture of the old
    // list, and windows can repaint while a message is open.
    FillImageList();
    if (!failed.empty())
        prompt_.MessageBox(JoinStrings(failed, "\r\n"), "Unable to load Files", PromptButtons::Ok, PromptIcon::Warning);
}

void ImageImporter::OnLoad(wxCommandEvent&) {
    const std::string last = profile_.GetString(Section, "LastFile", "");
    // Cuts the path at its last slash: "/home/a/x.png" gives "/home/a". A name without a slash, or
    // no stored name, gives an empty folder.
    const std::string folder = last.substr(0, last.find_last_of('/') == std::string::npos ? 0 : last.find_last_of('/'));
    wxFileDialog dialog(this, "Load", ToWx(folder), wxString(),
                        "Bitmap-Files (*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg|All|*",
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString names;
    dialog.GetPaths(names);
    std::vector<std::string> paths;
    for (const wxString& name : names)
        paths.push_back(FromWx(name));
    LoadFiles(paths);
}

// Writes the source text, stores threshold and inversion, and closes the window. A font is written
// from the state alone; the bitmap tables also depend on the threshold and inversion currently set
// in the preview.
void ImageImporter::OnEmbed(wxCommandEvent&) {
    if (state_.mode == tools::ImporterMode::FontIncomplete)
        return;
    const tools::ImagePreviewModel& model = preview_->Model();
    const std::string text =
        state_.mode == tools::ImporterMode::Font
            ? tools::WriteFontTable(state_)
            : tools::WriteBitmapTables(state_.Images(), model.Threshold(), model.Inverted(), state_.cSyntax);
    // When the clipboard cannot be had the text is lost, but the dialog still closes.
    if (!text.empty())
        insert_ = clipboard_(text);
    profile_.SetInt(Section, "Threshold", model.Threshold());
    profile_.SetInt(Section, "Inverted", model.Inverted() ? 1 : 0);
    // EndModal is valid just for a dialog run by ShowModal. A modeless one is hidden instead, so
    // the object remains and InsertFlag can still be read.
    if (IsModal())
        EndModal(IdOk);
    else
        Hide();
}

} // namespace qor
