// The Glyphkiln window "KELVO Glyph Kiln": the font, size, style, character set, example text,
// character selection and zoom above the preview, and the File and ? menus. The logic lives in
// glyphkiln/ (settings, patterns, sizes, placement, export); this is its view.
#pragma once
#include "glyphkiln/FontTableExport.h"
#include "glyphkiln/GlyphkilnSettings.h"
#include "glyphkiln/PrivateFontFiles.h"

#include <string>
#include <vector>
#include <wx/defs.h>
#include <wx/frame.h>

class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxTextCtrl;

namespace qor::glyphkiln {

class GkPreview;

// Menu commands, above the toolkit's own ids.
enum GlyphkilnCommand {
    CommandAddTemporaryFont = wxID_HIGHEST + 1,
    CommandExit,
    CommandExportFont,
    CommandAbout,
};

class GlyphkilnFrame : public wxFrame {
public:
    // Reads the settings from the file and restores the window's placement from them.
    explicit GlyphkilnFrame(GlyphkilnSettingsFile settings);

    // Adds a font file for this run and stores its family as the face to select; then refills
    // the font list and makes the font, whether the file was taken or not. The family then
    // draws the file's own face.
    bool AddTemporaryFonts(const std::vector<std::string>& paths);
    // As typed into the size box.
    void TypeSize(const std::string& text);
    // As chosen in the character-selection list (any index; -1 is none).
    void ChoosePatternPreset(int index);
    void ChooseZoom(int zoom);
    // Writes the table of the current font and selection; a failure is shown with its reason.
    ExportFontOutcome ExportTo(const std::string& path);

    GkPreview* Preview() const { return preview_; }
    std::string ChosenFace() const;
    std::string Pattern() const;

private:
    void BuildControls(const GlyphkilnSettings& settings);
    void BuildMenus();
    void RestorePlacement(const std::string& windowPos);
    std::string CurrentWindowPos() const;

    void FillFontList();
    // Makes the font from the controls; sizeText in place of the size box's own text.
    void CreateChosenFont(const std::string* sizeText = nullptr);
    void ApplyPattern(const std::string& pattern);

    void OnClose(wxCloseEvent& event);
    void OnExport();
    void OnAddFontFile();
    void OnAbout();
    void OnWebSite();

    GlyphkilnSettingsFile settings_;
    PrivateFontFiles privateFonts_;
    wxChoice* characterSet_ = nullptr;
    wxChoice* fonts_ = nullptr;
    wxComboBox* size_ = nullptr;
    wxCheckBox* bold_ = nullptr;
    wxCheckBox* italic_ = nullptr;
    wxTextCtrl* example_ = nullptr;
    wxComboBox* pattern_ = nullptr;
    wxChoice* zoom_ = nullptr;
    GkPreview* preview_ = nullptr;
    // The last rectangle of the window while it was neither maximized nor minimized.
    wxRect normalRect_;
    // An entry was chosen since the selection list last opened.
    bool presetChosenInList_ = false;
};

} // namespace qor::glyphkiln
