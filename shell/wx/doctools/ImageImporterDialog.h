// The Image Importer window (template 32922) over tools/images: pictures loaded from files or
// dropped on it, or a font or bitmap table re-imported from the source, shown in the picture
// preview (pixels toggled with the mouse) and the font preview; "Embed Sourcecode" puts the
// bitmap tables or the font on the clipboard for the caller to paste, and stores threshold and
// inversion in the profile section "ImageImporter".
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/wx/doctools/FloatHelperDialog.h"
#include "tools/images/ImporterState.h"

#include <string>
#include <vector>

class wxSpinCtrl;

namespace qor {

class ImageFontPreview;
class ImagePreview;
class PromptIf;
class SettingsStore;

class ImageImporter : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 32922;
    static constexpr uint32_t IdLoad = 1621, IdThreshold = 1622, IdPreview = 1623, IdInverted = 1624, IdZoom = 1625,
                              IdImages = 1626, IdUp = 1627, IdDown = 1628, IdLeft = 1629, IdRight = 1630,
                              IdFontPreview = 1631, IdFontZoom = 1632;

    // The state (pictures, or a re-imported font) stays the caller's and must outlive the dialog.
    ImageImporter(wxWindow* parent, tools::ImporterState& state, SettingsStore& profile, PromptIf& prompt,
                  ClipboardWriter clipboard = WriteWxClipboard);

    // Set once "Embed Sourcecode" put text on the clipboard: the caller pastes it.
    bool InsertFlag() const { return insert_; }
    ImagePreview& Preview() { return *preview_; }
    ImageFontPreview& FontPreview() { return *fontPreview_; }

    // Empties the list and loads the files, as the Load button and a drop do; the names that
    // failed are reported in one message.
    void LoadFiles(const std::vector<std::string>& paths);
    // Shows picture `index` of the list.
    void SelectImage(int index);
    int SelectedImage() const;
    // Shows the glyph of a character (its owner's when shared).
    void SelectGlyph(int code);
    void SetThreshold(int threshold);
    // One pixel to the side, wrapping around: (0, -1) up, (0, 1) down, (-1, 0) left, (1, 0) right.
    void ScrollSelected(int dx, int dy);

private:
    wxWindow* Replace(uint32_t id, const std::function<wxWindow*(const wxPoint&, const wxSize&)>& make);
    void ShowSelection();
    void FillImageList();
    void SetToolTips();
    void OnLoad(wxCommandEvent& event);
    void OnEmbed(wxCommandEvent& event);

    tools::ImporterState& state_;
    SettingsStore& profile_;
    PromptIf& prompt_;
    ClipboardWriter clipboard_;
    tools::ImporterSettings settings_;
    ImagePreview* preview_ = nullptr;
    ImageFontPreview* fontPreview_ = nullptr;
    wxSpinCtrl* zoom_ = nullptr;
    wxSpinCtrl* fontZoom_ = nullptr;
    bool insert_ = false;
};

} // namespace qor
