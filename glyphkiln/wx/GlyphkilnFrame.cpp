// Settings are read once here and written only by the close box (and Font when a font file is
// added); Exit and Esc end the program without storing them. The controls keep the ids they
// always had.
#include "glyphkiln/wx/GlyphkilnFrame.h"

#include "glyphkiln/CharacterSelection.h"
#include "glyphkiln/ExportFileName.h"
#include "glyphkiln/FontChoice.h"
#include "glyphkiln/FontList.h"
#include "glyphkiln/FreeTypeRasterFont.h"
#include "glyphkiln/GlyphkilnProgram.h"
#include "glyphkiln/PatternPresets.h"
#include "glyphkiln/PreviewLayout.h"
#include "glyphkiln/SizeList.h"
#include "glyphkiln/WindowPos.h"
#include "glyphkiln/wx/GkPreview.h"
#include "glyphkiln/wx/GlyphkilnAbout.h"
#include "platform/wx/WxText.h"
#include "platform/wx/WxUrlOpener.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor::glyphkiln {

namespace {

enum ControlId {
    IdFontList = 1000,
    IdAddFont = 1001,
    IdSize = 1002,
    IdItalic = 1003,
    IdBold = 1004,
    IdExampleText = 1005,
    IdPreview = 1006,
    IdCharacterSet = 1007,
    IdWebSite = 1008,
    IdZoom = 1009,
    IdPattern = 1010,
};

// A file path as the file system names it.
std::string PathOf(const wxString& path) {
    // UTF-8 whatever the locale, which OnExport relies on when it reads the text back with u8path.
    return path.utf8_string();
}

// Passes dropped files to the frame. The window it is set on owns it and deletes it; that window
// is the frame's child panel, so the plain frame pointer stays valid as long as drops can arrive.
class FontFileDropTarget : public wxFileDropTarget {
public:
    explicit FontFileDropTarget(GlyphkilnFrame* frame) : frame_(frame) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
        // The whole drop goes over in one call, so that several files cause one save and one
        // refill of the font list.
        std::vector<std::string> paths;
        for (const wxString& file : files) {
            paths.push_back(PathOf(file));
        }
        return frame_->AddTemporaryFonts(paths);
    }

private:
    GlyphkilnFrame* frame_;
};

// A caption above its control.
wxSizer* Captioned(wxWindow* parent, const wxString& caption, wxWindow* control) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(parent, wxID_ANY, caption));
    column->Add(control, 0, wxEXPAND | wxTOP, 2);
    return column;
}

} // namespace

// The order matters: the controls must exist before they are filled, and the font list, styles and
// size must be set before CreateChosenFont reads them. The handlers bound at the end do not see
// events from this setup, which is why the preview is given its starting values directly.
GlyphkilnFrame::GlyphkilnFrame(GlyphkilnSettingsFile settings)
    : wxFrame(nullptr, wxID_ANY, ToWx(GlyphkilnTitle)), settings_(std::move(settings)) {
    // Read from the member, as the parameter has been moved from by now.
    const GlyphkilnSettings stored = ReadGlyphkilnSettings(settings_.Store());
    BuildMenus();
    BuildControls(stored);
    FillFontList();
    // The size at this point is the one BuildControls fitted to the layout, and it becomes the
    // smallest the user can choose. Taken after RestorePlacement, a large stored window could not
    // be made smaller again.
    SetMinSize(GetSize());
    // A starting value for a window that is maximized or minimized before a size or move event is
    // handled.
    normalRect_ = GetRect();
    RestorePlacement(stored.windowPos);

    // ChangeValue sends no text event, so the preview is told separately.
    example_->ChangeValue(ToWx(stored.userText));
    preview_->SetExampleText(stored.userText);
    ApplyPattern(stored.pattern);
    const std::vector<std::string> sizes = SizeEntries(stored.size);
    for (const std::string& entry : sizes) {
        size_->Append(ToWx(entry));
    }
    if (const std::optional<size_t> selected = PrefixSelection(sizes, stored.size)) {
        size_->SetSelection(static_cast<int>(*selected));
    }
    CreateChosenFont();
    // Files dropped anywhere on the controls or the preview.
    preview_->GetParent()->SetDropTarget(new FontFileDropTarget(this));

    Bind(wxEVT_CLOSE_WINDOW, &GlyphkilnFrame::OnClose, this);
    // Records the rectangle just in the normal state, so that a window at 100,50 of 800 x 600 that
    // is then maximized still has that rectangle to store. Skip lets the frame's own size handling
    // run, which fits the panel to the window.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        if (!IsMaximized() && !IsIconized()) {
            normalRect_ = GetRect();
        }
        event.Skip();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        if (!IsMaximized() && !IsIconized()) {
            normalRect_ = GetRect();
        }
        event.Skip();
    });
    fonts_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { CreateChosenFont(); });
    bold_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { CreateChosenFont(); });
    italic_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { CreateChosenFont(); });
    // The text is taken from the event, and TypeSize brings the box in line with it if the box
    // holds something else.
    size_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) { TypeSize(FromWx(event.GetString())); });
    size_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) { TypeSize(FromWx(event.GetString())); });
    characterSet_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        // Refilled first, because CreateChosenFont takes the face from the list. The refill
        // selects by the stored face, not by the entry that was selected before.
        FillFontList();
        CreateChosenFont();
    });
    example_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { preview_->SetExampleText(FromWx(example_->GetValue())); });
    zoom_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ChooseZoom(zoom_->GetSelection() + 1); });
    // The list puts the entry's name into the field as an entry is chosen; the pattern replaces
    // it afterwards, so that the field ends up holding the pattern. The entry is taken when it
    // is chosen: once a pattern is in the field, no entry is selected any more. Closing the list
    // without a choice applies the entry selected then (none: the complete set), and only then,
    // whichever of the two events the toolkit sends first.
    pattern_->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
        // Cleared on opening as well as on closing: a choice reported after the closing, or made
        // while the list is closed, leaves the flag set, and the next closing without a choice
        // would then be ignored.
        presetChosenInList_ = false;
        event.Skip();
    });
    pattern_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        presetChosenInList_ = true;
        const int index = event.GetSelection();
        CallAfter([this, index] { ChoosePatternPreset(index); });
    });
    pattern_->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent& event) {
        if (!presetChosenInList_) {
            const int index = pattern_->GetSelection();
            CallAfter([this, index] { ChoosePatternPreset(index); });
        }
        presetChosenInList_ = false;
        event.Skip();
    });
    // Up and Down step from the entry whose pattern the field holds to its neighbour.
    pattern_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool down = key == WXK_DOWN || key == WXK_NUMPAD_DOWN;
        const bool up = key == WXK_UP || key == WXK_NUMPAD_UP;
        if (event.GetModifiers() != wxMOD_NONE || (!down && !up)) {
            event.Skip();
            return;
        }
        // The event is not skipped here, so the box does not also move its own selection. The step
        // starts from the text in the field, as no entry need be selected.
        ChoosePatternPreset(SteppedPreset(Pattern(), down ? 1 : -1));
    });
    pattern_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        // Cut as Pattern() cuts it, so that the preview shows the same selection the export
        // writes.
        const std::string typed = FromWx(event.GetString()).substr(0, MaxPatternLength);
        preview_->SetSelection(ParseCharacterPattern(typed));
    });
}

void GlyphkilnFrame::BuildMenus() {
    auto* file = new wxMenu;
    file->Append(CommandExportFont, "Export Font for QOR");
    file->Append(CommandAddTemporaryFont, "Add Temporary Font");
    file->AppendSeparator();
    file->Append(CommandExit, "E&xit");
    auto* help = new wxMenu;
    help->Append(CommandAbout, "&About");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(help, "&?");
    SetMenuBar(bar);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnExport(); }, CommandExportFont);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAddFontFile(); }, CommandAddTemporaryFont);
    // Destroy sends no close event, so OnClose does not run and nothing is stored.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Destroy(); }, CommandExit);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAbout(); }, CommandAbout);
    // Esc ends the program at once, as Exit does.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Destroy(); }, wxID_CANCEL);
    // The accelerator sends its id as a menu command, so Esc needs no menu entry, just the handler
    // bound above.
    wxAcceleratorEntry escape(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL);
    SetAcceleratorTable(wxAcceleratorTable(1, &escape));
}

// Creates the controls and lays them out. The panel owns them and the members merely point at
// them. The order of creation is also the Tab order; the sizers decide the position alone.
void GlyphkilnFrame::BuildControls(const GlyphkilnSettings& stored) {
    auto* panel = new wxPanel(this);
    characterSet_ = new wxChoice(panel, IdCharacterSet);
    // The client data holds the enum value itself, cast to a pointer. FillFontList and
    // CreateChosenFont cast it back, so they do not depend on the order of the entries, and there
    // is nothing to free.
    characterSet_->Append("ANSI", reinterpret_cast<void*>(static_cast<intptr_t>(FontCharacterSet::Ansi)));
    characterSet_->Append("SYMBOL", reinterpret_cast<void*>(static_cast<intptr_t>(FontCharacterSet::Symbol)));
    characterSet_->SetSelection(0);
    fonts_ = new wxChoice(panel, IdFontList);
    auto* addFont = new wxButton(panel, IdAddFont, "Add temporary Font");
    addFont->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddFontFile(); });
    size_ = new wxComboBox(panel, IdSize, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
    bold_ = new wxCheckBox(panel, IdBold, "Bold");
    italic_ = new wxCheckBox(panel, IdItalic, "Italic");
    auto* webSite = new wxHyperlinkCtrl(panel, IdWebSite, "KELVO", ToWx(GlyphkilnWebSite));
    // Handling the event without Skip keeps the control from opening the address itself, so that
    // it is opened once, by OnWebSite.
    webSite->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OnWebSite(); });
    example_ = new wxTextCtrl(panel, IdExampleText);
    example_->SetMaxLength(MaxUserTextLength);
    pattern_ = new wxComboBox(panel, IdPattern, ToWx(stored.pattern), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                              wxCB_DROPDOWN);
    // The entries must stay in this order and unsorted, as an entry's index is what PresetPattern
    // is given.
    for (const std::string_view name : PatternPresetNames) {
        pattern_->Append(ToWx(name));
    }
    zoom_ = new wxChoice(panel, IdZoom);
    // Entry 0 is zoom 1, so an index is the zoom less one. The zoom handler and ChooseZoom both
    // rely on this.
    for (int zoom = MinZoom; zoom <= MaxZoom; ++zoom) {
        zoom_->Append(wxString::Format("%d", zoom));
    }
    zoom_->SetSelection(DefaultZoom - 1);
    preview_ = new GkPreview(panel, IdPreview);

    // Extra width goes to the font list and the example text, extra height to the preview: those
    // are the items added with proportion 1.
    auto* fontRow = new wxBoxSizer(wxHORIZONTAL);
    fontRow->Add(Captioned(panel, "Characterset", characterSet_), 0, wxRIGHT, 8);
    fontRow->Add(Captioned(panel, "Available Fonts", fonts_), 1, wxRIGHT, 8);
    fontRow->Add(addFont, 0, wxALIGN_BOTTOM | wxRIGHT, 8);
    fontRow->Add(Captioned(panel, "Size", size_), 0, wxRIGHT, 8);
    auto* style = new wxBoxSizer(wxVERTICAL);
    style->Add(bold_);
    style->Add(italic_);
    fontRow->Add(style, 0, wxALIGN_BOTTOM | wxRIGHT, 8);
    fontRow->Add(webSite, 0, wxALIGN_CENTER_VERTICAL);
    auto* textRow = new wxBoxSizer(wxHORIZONTAL);
    textRow->Add(Captioned(panel, "Example Text", example_), 1, wxRIGHT, 8);
    textRow->Add(Captioned(panel, "Character Seletion", pattern_), 0, wxRIGHT, 8);
    textRow->Add(Captioned(panel, "Preview Zoom", zoom_), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(fontRow, 0, wxEXPAND | wxALL, 5);
    column->Add(textRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    column->Add(preview_, 1, wxEXPAND);
    panel->SetSizer(column);
    // Given in dialog units, so that it grows with the panel's font. It has to be set before
    // SetSizeHints, which fits the frame to the panel's contents and so takes the preview's
    // minimum into account.
    preview_->SetMinSize(panel->ConvertDialogToPixels(wxSize(370, 245)));
    column->SetSizeHints(this);
}

// Applies the stored normal rectangle if it still lies on a display; otherwise the window stays
// where it is. The stored show command is not applied, so a window closed maximized opens in the
// normal state.
void GlyphkilnFrame::RestorePlacement(const std::string& windowPos) {
    std::vector<WindowRect> displays;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect area = wxDisplay(i).GetGeometry();
        // Right and bottom are computed from the size because wxRect's GetRight and GetBottom are
        // inclusive, while WindowRect's are exclusive: a 1920 x 1080 display at 0,0 gives 0, 0,
        // 1920, 1080.
        displays.push_back(
            {area.GetLeft(), area.GetTop(), area.GetLeft() + area.GetWidth(), area.GetTop() + area.GetHeight()});
    }
    if (const std::optional<WindowRect> rect = RestoredWindowRect(windowPos, displays)) {
        SetSize(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        // Set by hand, as the size and move handlers are not bound yet, and read back from the
        // window in case it did not take the exact rectangle.
        normalRect_ = GetRect();
    }
}

// A normal window at 100,50 of 800 x 600 gives "1,100,50,900,650,-1,-1,-1,-1".
std::string GlyphkilnFrame::CurrentWindowPos() const {
    WindowPos pos;
    // Minimized is tested first, so it wins if the window reports both states. In either state
    // GetRect would not give the normal rectangle, so the recorded one is used.
    pos.showCommand = IsIconized() ? ShowMinimized : IsMaximized() ? ShowMaximized : ShowNormal;
    const wxRect rect = pos.showCommand == ShowNormal ? GetRect() : normalRect_;
    pos.normal = {rect.GetLeft(), rect.GetTop(), rect.GetLeft() + rect.GetWidth(), rect.GetTop() + rect.GetHeight()};
    // These positions are not tracked here. ParseWindowPos accepts the minus sign, and
    // RestoredWindowRect does not use them.
    pos.minimizedX = pos.minimizedY = pos.maximizedX = pos.maximizedY = -1;
    return FormatWindowPos(pos);
}

// Replaces the list with the families of the chosen character set; max(0, ...) falls back to the
// first set when none is selected. The index from FaceSelection fits the control because the
// entries were appended in the order of families.
void GlyphkilnFrame::FillFontList() {
    const auto characterSet = static_cast<FontCharacterSet>(
        reinterpret_cast<intptr_t>(characterSet_->GetClientData(std::max(0, characterSet_->GetSelection()))));
    const std::vector<std::string> families = TrueTypeFamilies(characterSet);
    fonts_->Clear();
    for (const std::string& family : families) {
        fonts_->Append(ToWx(family));
    }
    if (const std::optional<size_t> selected = FaceSelection(families, StoredFace(settings_.Store()), SansFamily())) {
        fonts_->SetSelection(static_cast<int>(*selected));
    }
}

// Gathers the controls into a description and hands it to the preview. When DescribeChosenFont
// gives nothing, the preview keeps the font it has. A font that cannot be opened needs no handling
// here, as the preview shows the reason itself.
void GlyphkilnFrame::CreateChosenFont(const std::string* sizeText) {
    FontControls controls;
    controls.face = ChosenFace();
    controls.characterSet = static_cast<FontCharacterSet>(
        reinterpret_cast<intptr_t>(characterSet_->GetClientData(std::max(0, characterSet_->GetSelection()))));
    controls.sizeText = sizeText != nullptr ? *sizeText : FromWx(size_->GetValue());
    controls.bold = bold_->GetValue();
    controls.italic = italic_->GetValue();
    if (std::optional<FontDescription> description = DescribeChosenFont(controls)) {
        // Looked up by the finished description, so that a family added from a file is drawn from
        // that file.
        description->fontFile = privateFonts_.FileFor(*description);
        preview_->SetFontDescription(*description);
    }
}

std::string GlyphkilnFrame::ChosenFace() const {
    // Empty when nothing is selected, for instance when the list has no families.
    return fonts_->GetSelection() == wxNOT_FOUND ? "" : FromWx(fonts_->GetStringSelection());
}

std::string GlyphkilnFrame::Pattern() const {
    // Stepping, export and closing all read the pattern here, so they work on the same cut text.
    return FromWx(pattern_->GetValue()).substr(0, MaxPatternLength);
}

// Sets the field and the preview together. ChangeValue sends no text event, so the handler that
// parses typed patterns does not run and the selection has to be passed on here.
void GlyphkilnFrame::ApplyPattern(const std::string& pattern) {
    pattern_->ChangeValue(ToWx(pattern));
    preview_->SetSelection(ParseCharacterPattern(pattern));
}

bool GlyphkilnFrame::AddTemporaryFonts(const std::vector<std::string>& paths) {
    bool added = false;
    for (const std::string& path : paths) {
        std::string error;
        const std::string family = privateFonts_.Add(path, error);
        if (!family.empty()) {
            added = true;
            // Must come before FillFontList, which reads the face to select from this same store.
            KeepFace(settings_.Store(), family);
        }
    }
    // Saved once after the loop, and not at all when no file was taken.
    if (added) {
        settings_.Save();
    }
    FillFontList();
    CreateChosenFont();
    return added;
}

// The box is written just when its text differs, so that typing is not disturbed by having the
// field replaced under the cursor. ChangeValue sends no text event, so this does not call itself
// again.
void GlyphkilnFrame::TypeSize(const std::string& text) {
    if (FromWx(size_->GetValue()) != text) {
        size_->ChangeValue(ToWx(text));
    }
    CreateChosenFont(&text);
}

void GlyphkilnFrame::ChoosePatternPreset(int index) {
    ApplyPattern(std::string(PresetPattern(index)));
}

void GlyphkilnFrame::ChooseZoom(int zoom) {
    // An index outside the list would be invalid, so it is clamped here; SetZoom clamps for
    // itself. With zooms 1 to 10, a call with 12 selects index 9 and shows zoom 10.
    zoom_->SetSelection(std::clamp(zoom, MinZoom, MaxZoom) - 1);
    preview_->SetZoom(zoom);
}

// Font and description both come from the preview, not from the controls, so the table matches
// what is shown. The font is merely lent and must not be kept past the call. The outcome is
// returned as well as shown, for callers that need the result.
ExportFontOutcome GlyphkilnFrame::ExportTo(const std::string& path) {
    ExportFontOutcome outcome;
    if (const FreeTypeRasterFont* font = preview_->CurrentFont()) {
        outcome = ExportFont(*font, path, preview_->Description(), ParseCharacterPattern(Pattern()));
    } else {
        outcome = {ExportFontResult::FontFailed, "no font is chosen"};
    }
    if (outcome.result != ExportFontResult::Written) {
        wxMessageBox(ToWx("The font table was not written: " + outcome.reason), ToWx(GlyphkilnTitle),
                     wxOK | wxICON_ERROR, this);
    }
    return outcome;
}

void GlyphkilnFrame::OnExport() {
    wxFileDialog dialog(this, "Export Font for QOR", "", ToWx(ProposedExportName(preview_->Description())),
                        "QOR Assembler (*.s)|*.s|All (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    // The text is UTF-8, so it has to be read with u8path; a plain narrow string would be taken in
    // the platform's own encoding.
    std::filesystem::path path = std::filesystem::u8path(PathOf(dialog.GetPath()));
    // Filter 0 is the assembler filter. With it "table" becomes "table.s", while "table.inc" keeps
    // its name; under the other filter the name is left as entered.
    if (dialog.GetFilterIndex() == 0 && !path.has_extension()) {
        path += ".s";
    }
    ExportTo(path.string());
}

void GlyphkilnFrame::OnAddFontFile() {
    wxFileDialog dialog(this, "Select Font File to add", "", "", "Font Files (*.ttf)|*.ttf",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling must not reach AddTemporaryFonts, which refills the list and makes the font again
    // even when nothing is added.
    if (dialog.ShowModal() == wxID_OK) {
        AddTemporaryFonts({PathOf(dialog.GetPath())});
    }
}

void GlyphkilnFrame::OnAbout() {
    ShowGlyphkilnAbout(nullptr);
}

void GlyphkilnFrame::OnWebSite() {
    OpenUrlInBrowser(ToWx(GlyphkilnWebSite));
}

// The values are collected while the controls still exist, and put into the store before Save
// writes it. The face is that of the preview's last description, which can differ from the list's
// selection.
void GlyphkilnFrame::OnClose(wxCloseEvent&) {
    KeepClosingSettings(settings_.Store(), CurrentWindowPos(), Pattern(), FromWx(size_->GetValue()),
                        preview_->Description().faceName);
    // An unusable settings file is passed over without a message; a failed save is reported, but
    // the window closes all the same.
    if (settings_.Usable() && !settings_.Save()) {
        wxMessageBox(ToWx("The settings were not saved: " + settings_.Problem()), ToWx(GlyphkilnTitle),
                     wxOK | wxICON_WARNING, this);
    }
    // This handler takes the place of the toolkit's default one, so it has to destroy the window
    // itself.
    Destroy();
}

} // namespace qor::glyphkiln
