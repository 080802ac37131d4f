// The editor control over wxStyledTextCtrl. Besides the shared operations it produces, from
// wx events, what the system expects of its editor beyond the stock control: a MouseMoved
// notification (2033) on every change of the mouse position, margin clicks carrying
// EditorModifier::MarginDoubleClick, library names of keyword list 6 styled as
// EditorStyle::KnownSymbol ahead of the other keyword lists, and call tips with links and the
// hover tip in popups of our own.
#pragma once
#include "shell/editor/EditorControlCore.h"
#include "shell/editor/EditorControlMouse.h"
#include "shell/wx/editor/WxCallTipPopup.h"
#include "shell/wx/editor/WxHoverPopup.h"

#include <wx/stc/stc.h>
#include <wx/weakref.h>

#include <array>
#include <optional>
#include <string>

namespace qor {

// The control and both popups are wx windows, which their parents destroy, so this object refers
// to them weakly and owns none of them. Each reference turns null when its window goes away, which
// may happen before this object is destroyed.
class WxEditorControl : public EditorControlCore {
public:
    WxEditorControl();
    ~WxEditorControl() override;
    // A copy would refer to the same window with a second mouse and style state, so copying is
    // ruled out.
    WxEditorControl(const WxEditorControl&) = delete;
    WxEditorControl& operator=(const WxEditorControl&) = delete;

    // Creates the control window as a child of `parent` with the system's fixed look.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    // Null once the window has been destroyed, so callers should fetch it afresh and not store it.
    wxStyledTextCtrl* Control() const { return control_.get(); }

    // Keeps only the pointer: the listener must outlive this object or be replaced with null, the
    // value it starts with.
    void SetListener(IEditorListener* listener) override { listener_ = listener; }
    void Init() override;
    bool IsModified() override;
    void SetReadOnly(bool on) override;
    bool GetReadOnly() override;

    void SetLexer(int lexer) override;
    // `list` counts from 0 to 8, the size of keywordLists_.
    void SetKeywords(int list, std::string_view words) override;
    void Colourise() override;
    void SetFontName(int style, const std::string& face) override;
    // Whole points here, while knownLook_ holds hundredths: 10 points correspond to 1000 there.
    void SetFontSize(int style, int points) override;
    void SetForeground(int style, std::uint32_t colour) override;
    void SetBackground(int style, std::uint32_t colour) override;
    void SetBold(int style, bool on) override;
    void SetItalic(int style, bool on) override;
    void SetUnderline(int style, bool on) override;
    void SetHotspot(int style, bool on) override;
    std::intptr_t SendEditor(int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;
    // The bytes come with a length and need not end in a zero, which matters for any message that
    // expects a C string.
    std::intptr_t SendEditorText(int message, std::uintptr_t wParam, std::string_view bytes) override;
    int GetCurrentStyle() override;
    void SetMarginSensitive(int margin, bool on) override;

    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Clear() override;
    void Undo() override;
    void Redo() override;
    bool CanUndo() override;
    bool CanRedo() override;
    bool CanPaste() override;
    void SelectAll() override;
    bool GetOvertype() override;
    void SetOvertype(bool on) override;

    int GetCurrentColumn() override;
    int GetCurrentPosition() override;
    int GetSelectionStart() override;
    int GetSelectionEnd() override;
    // The anchor is the fixed end and the caret the moving one, so the anchor may be the larger:
    // anchor 20 with caret 5 selects 5 to 20 with the caret in front.
    void SetSelection(int anchor, int caret) override;
    void GotoPosition(int position) override;
    int GetLineTotal() override;
    int LineFromPosition(int position) override;
    int PositionFromLine(int line) override;
    void SetFocus() override;
    // Scintilla reports markers as a bit mask with bit n for marker n: a line with markers 1 and 3
    // gives 2 + 8 = 10.
    unsigned MarkersOnLine(int line) override;
    int WordStartPosition(int position, bool onlyWordCharacters) override;
    int WordEndPosition(int position, bool onlyWordCharacters) override;
    // Scintilla's "close" lookup answers -1 when no character lies near the point, so check the
    // result before using it as a position.
    int PositionFromPointClose(int x, int y) override;
    int PointXFromPosition(int position) override;
    int PointYFromPosition(int position) override;
    void DeleteBack() override;
    void SetModEventMask(int mask) override;
    void ChangeInsertion(std::string_view bytes) override;
    void UsePopup(bool on) override;

    // `lengthEntered` is how much of the word already stands before the caret, 3 after typing
    // "pri". The items are one string split at the character given to AutoCSetSeparator, so that
    // has to be set first.
    void AutoCShow(int lengthEntered, std::string_view items) override;
    void AutoCCancel() override;
    bool AutoCActive() override;
    void AutoCSetSeparator(char separator) override;
    void AutoCSetIgnoreCase(bool on) override;
    void AutoCSetMaxHeight(int rows) override;
    void AutoCSetAutoHide(bool on) override;
    void AutoCStops(std::string_view characters) override;
    void AutoCSetFillUps(std::string_view characters) override;

    void AnnotationSetText(int line, std::string_view bytes, int style) override;
    void AnnotationClearAll() override;
    void CallTipShow(int position, std::string_view bytes) override;
    void CallTipSetHighlight(int start, int end) override;
    void CallTipCancel() override;
    bool CallTipActive() override;
    void HoverTipShow(int x, int y, std::string_view bytes) override;
    void HoverTipHide() override;

    // The substyle that carries EditorStyle::KnownSymbol under the C lexer, or -1.
    int KnownSymbolSubstyle() const { return knownSubstyle_; }
    // The popup stays owned by wx and the pointer may be null; do not delete it or keep it.
    WxCallTipPopup* CallTipWindow() const { return callTip_.get(); }
    WxHoverPopup* HoverTipWindow() const { return hoverTip_.get(); }

protected:
    // Scintilla measures a document in bytes, so a character outside ASCII counts more than once
    // in UTF-8.
    int DocLength() override;
    std::string DocRange(int start, int end) override;
    void DocSetText(std::string_view utf8) override;
    int DocCharAt(int position) override;
    void DocSetSavePoint() override;
    void DocEmptyUndoBuffer() override;
    int DocLineEnd(int line) override;
    int DocFoldLevel(int line) override;
    void DocToggleFold(int line) override;

    int ViewFirstVisibleLine() override;
    int ViewLinesOnScreen() override;
    void ViewSetFirstVisibleLine(int line) override;
    void ViewGotoLine(int line) override;
    void ViewSetMarginWidth(int margin, int pixels) override;
    int ViewTextWidth(int style, std::string_view text) override;

    // Two results come back by reference beside the bool; read them only after true.
    bool SearchFind(unsigned flags, int start, int end, std::string_view utf8, int& matchStart, int& matchEnd) override;
    // The target calls work as a sequence: set the range, search in it, then read or replace. In
    // Scintilla a successful search moves the target onto the match, so TargetEnd and
    // TargetReplace then act on the match and not on the range first set.
    void TargetSet(int start, int end) override;
    void TargetFromSelection() override;
    int TargetSearch(unsigned flags, std::string_view utf8) override;
    int TargetEnd() override;
    // With `regularExpression` the replacement may refer to groups of the last search, such as \1,
    // so that search must come directly before.
    int TargetReplace(std::string_view utf8, bool regularExpression) override;

    void MarkerDefineSymbol(int marker, int symbol, std::uint32_t fore, std::uint32_t back) override;
    void MarkerDefinePixmap(int marker, const XpmImageText& image) override;
    // Returns Scintilla's marker handle, which follows the line as text is inserted or removed
    // above it; MarkerLineFromHandle turns it back into the current line number.
    int MarkerAddRaw(int line, int marker) override;
    void MarkerDeleteRaw(int line, int marker) override;
    void MarkerDeleteAllRaw(int marker) override;
    // The search includes `line` itself, so continuing past a hit means starting at the line after
    // it, or before it for MarkerPreviousRaw.
    int MarkerNextRaw(int line, unsigned mask) override;
    int MarkerPreviousRaw(int line, unsigned mask) override;
    int MarkerLineFromHandle(int handle) override;

    // Takes a length, unlike DocRange and TargetSet, which take an end: 10 to 15 is start 10,
    // length 5.
    void IndicatorClear(int indicator, int start, int length) override;
    void IndicatorFill(int indicator, int start, int length) override;

    int BraceMatchRaw(int position) override;
    void BraceHighlightRaw(int first, int second) override;
    void BraceBadLightRaw(int position) override;

    void SetProperty(const std::string& key, const std::string& value) override;

private:
    // What the style configuration set for EditorStyle::KnownSymbol, applied again to the
    // substyle whenever the C lexer is (re)created.
    struct KnownSymbolLook {
        // An empty optional means the setting was never made, which differs from a bold or italic
        // set to false on purpose.
        std::optional<std::string> face;
        std::optional<int> hundredths; // size in hundredths of a point
        std::optional<bool> eolFilled;
        std::optional<std::uint32_t> fore;
        std::optional<std::uint32_t> back;
        std::optional<bool> bold;
        std::optional<bool> italic;
        std::optional<bool> underline;
        std::optional<bool> hotspot;
    };

    void BindEvents();
    void Notify(const EditorNotification& notification);
    // The styles a style setting goes to: the style itself, and the known-symbol substyle too.
    template <typename Apply>
    void ForStyle(int style, Apply apply);
    void SetUpKnownSymbols();
    // Keyword lists belong to the lexer in Scintilla, so a newly created one starts without them;
    // keywordLists_ keeps the words available for it.
    void SendKeywordLists();

    wxWeakRef<wxStyledTextCtrl> control_;
    IEditorListener* listener_ = nullptr;
    EditorMouseTracker mouse_;
    wxPoint lastPress_;
    wxWeakRef<WxCallTipPopup> callTip_;
    wxWeakRef<WxHoverPopup> hoverTip_;
    int lexer_ = 1;
    int knownSubstyle_ = -1;
    KnownSymbolLook knownLook_;
    std::array<std::string, 9> keywordLists_; // as the caller gave them, in control text
};

} // namespace qor
