// A headless editor control for tests of the views and dialogs: the text in memory as the
// real control holds it (UTF-8, line feeds), with caret, selection, target, markers that move
// with their lines, indicators, brace matching, undo and a private clipboard. It has no lexer,
// so every line has the base fold level and style 0, and its search matches plain text only
// (case and whole-word flags honoured; a regular-expression search finds nothing). Its screen
// is a grid of 8 x 16 pixels per character to the right of the margins.
// Tests read back what was sent to it through the accessors at the end.
#pragma once
#include "shell/editor/EditorControlCore.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor {

class FakeEditorControl : public EditorControlCore {
public:
    struct StyleRecord {
        std::string face;
        int points = 0;
        std::uint32_t fore = 0;
        std::uint32_t back = 0xFFFFFF;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool hotspot = false;
    };

    FakeEditorControl();

    void SetListener(IEditorListener* listener) override { listener_ = listener; }
    void Init() override;
    bool IsModified() override { return !atSavePoint_; }
    void SetReadOnly(bool on) override { readOnly_ = on; }
    bool GetReadOnly() override { return readOnly_; }

    // Control messages are recorded, not carried out; only the text width (the screen grid) and
    // the emptying of the undo buffer act.
    std::intptr_t SendEditor(int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;
    std::intptr_t SendEditorText(int message, std::uintptr_t wParam, std::string_view bytes) override;

    void SetLexer(int lexer) override { lexer_ = lexer; }
    void SetKeywords(int list, std::string_view words) override;
    void Colourise() override {}
    void SetFontName(int style, const std::string& face) override;
    void SetFontSize(int style, int points) override;
    void SetForeground(int style, std::uint32_t colour) override;
    void SetBackground(int style, std::uint32_t colour) override;
    void SetBold(int style, bool on) override;
    void SetItalic(int style, bool on) override;
    void SetUnderline(int style, bool on) override;
    void SetHotspot(int style, bool on) override;
    int GetCurrentStyle() override { return 0; }
    void SetMarginSensitive(int margin, bool on) override;

    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Clear() override;
    void Undo() override;
    void Redo() override;
    bool CanUndo() override { return !undo_.empty(); }
    bool CanRedo() override { return !redo_.empty(); }
    bool CanPaste() override { return !readOnly_ && !clipboard_.empty(); }
    void SelectAll() override;
    bool GetOvertype() override { return overtype_; }
    void SetOvertype(bool on) override { overtype_ = on; }

    int GetCurrentColumn() override;
    int GetCurrentPosition() override { return caret_; }
    int GetSelectionStart() override { return std::min(anchor_, caret_); }
    int GetSelectionEnd() override { return std::max(anchor_, caret_); }
    void SetSelection(int anchor, int caret) override;
    void GotoPosition(int position) override;
    int GetLineTotal() override;
    int LineFromPosition(int position) override;
    int PositionFromLine(int line) override;
    void SetFocus() override { focused_ = true; }
    unsigned MarkersOnLine(int line) override;
    int WordStartPosition(int position, bool onlyWordCharacters) override;
    int WordEndPosition(int position, bool onlyWordCharacters) override;
    int PositionFromPointClose(int x, int y) override;
    int PointXFromPosition(int position) override;
    int PointYFromPosition(int position) override;
    void DeleteBack() override;
    void SetModEventMask(int mask) override { modEventMask_ = mask; }
    void ChangeInsertion(std::string_view bytes) override;
    void UsePopup(bool on) override { usePopup_ = on; }

    void AutoCShow(int lengthEntered, std::string_view items) override;
    void AutoCCancel() override;
    bool AutoCActive() override { return autoC_.active; }
    void AutoCSetSeparator(char separator) override { autoC_.separator = separator; }
    void AutoCSetIgnoreCase(bool on) override { autoC_.ignoreCase = on; }
    void AutoCSetMaxHeight(int rows) override { autoC_.maxHeight = rows; }
    void AutoCSetAutoHide(bool on) override { autoC_.autoHide = on; }
    void AutoCStops(std::string_view characters) override { autoC_.stops = std::string(characters); }
    void AutoCSetFillUps(std::string_view characters) override { autoC_.fillUps = std::string(characters); }

    void AnnotationSetText(int line, std::string_view bytes, int style) override;
    void AnnotationClearAll() override { annotations_.clear(); }
    void CallTipShow(int position, std::string_view bytes) override;
    void CallTipSetHighlight(int start, int end) override { callTipHighlight_ = {start, end}; }
    void CallTipCancel() override { callTip_.reset(); }
    bool CallTipActive() override { return callTip_.has_value(); }
    void HoverTipShow(int x, int y, std::string_view bytes) override;
    void HoverTipHide() override { hoverTip_.reset(); }

    // For tests: typing at the caret (replacing the selection), and notifications as the real
    // control would send them.
    void TypeText(std::string_view bytes);
    // Choosing `item` of the open completion list, as the real control does it: the selection
    // notice, the word typed so far replaced by the item (unless the listener cancelled the
    // list), then the completed notice.
    void AutoCChoose(std::string_view item);
    // Typing characters given as UTF-8 (any character, beyond what a single byte can hold).
    void TypeUtf8(std::string_view utf8);
    void SendNotification(const EditorNotification& notification);

    struct AutoCState {
        bool active = false;
        int lengthEntered = 0;
        std::string items;
        char separator = ' ';
        bool ignoreCase = false;
        int maxHeight = 5;
        bool autoHide = true;
        std::string stops;
        std::string fillUps;
    };

    struct SentMessage {
        int message;
        std::uintptr_t wParam;
        std::intptr_t lParam; // 0 for a text message
        std::optional<std::string> text;
    };
    const std::vector<SentMessage>& SentMessages() const { return sent_; }
    void ClearSentMessages() { sent_.clear(); }

    // What the control holds and what was sent to it.
    const AutoCState& AutoC() const { return autoC_; }
    bool PopupUsed() const { return usePopup_; }
    const std::string& ControlText() const { return text_; }
    int Lexer() const { return lexer_; }
    StyleRecord Style(int style) const;
    std::string Property(const std::string& key) const;
    std::string Keywords(int list) const;
    int MarginWidth(int margin) const;
    int MarginWidthCalls() const { return marginWidthCalls_; }
    bool MarginSensitive(int margin) const;
    bool IndicatorAt(int indicator, int position) const;
    std::pair<int, int> BraceHighlight() const { return braceHighlight_; }
    int BadBrace() const { return badBrace_; }
    int MarkerSymbol(int marker) const;
    const std::vector<std::string>& MarkerPixmap(int marker) const;
    std::string Annotation(int line) const;
    std::string CallTipText() const { return callTip_.value_or(std::string()); }
    std::pair<int, int> CallTipHighlight() const { return callTipHighlight_; }
    // The hover tip shown now (none while hidden), where it was put, and how often one was shown.
    const std::optional<std::string>& HoverTip() const { return hoverTip_; }
    std::pair<int, int> HoverTipPoint() const { return hoverTipPoint_; }
    int HoverTipShows() const { return hoverTipShows_; }
    bool HasFocus() const { return focused_; }
    int FirstVisibleLine() const { return firstVisible_; }
    void SetLinesOnScreen(int lines) { linesOnScreen_ = lines; }

protected:
    int DocLength() override { return static_cast<int>(text_.size()); }
    std::string DocRange(int start, int end) override;
    void DocSetText(std::string_view utf8) override;
    int DocCharAt(int position) override;
    void DocSetSavePoint() override;
    void DocEmptyUndoBuffer() override;
    int DocLineEnd(int line) override;
    int DocFoldLevel(int) override { return 0x400; }
    void DocToggleFold(int) override {}

    int ViewFirstVisibleLine() override { return firstVisible_; }
    int ViewLinesOnScreen() override { return linesOnScreen_; }
    void ViewSetFirstVisibleLine(int line) override { firstVisible_ = line; }
    void ViewGotoLine(int line) override;
    void ViewSetMarginWidth(int margin, int pixels) override;
    int ViewTextWidth(int, std::string_view text) override { return 8 * static_cast<int>(text.size()); }

    bool SearchFind(unsigned flags, int start, int end, std::string_view utf8, int& matchStart, int& matchEnd) override;
    void TargetSet(int start, int end) override;
    void TargetFromSelection() override;
    int TargetSearch(unsigned flags, std::string_view utf8) override;
    int TargetEnd() override { return targetEnd_; }
    int TargetReplace(std::string_view utf8, bool regularExpression) override;

    void MarkerDefineSymbol(int marker, int symbol, std::uint32_t fore, std::uint32_t back) override;
    void MarkerDefinePixmap(int marker, const XpmImageText& image) override;
    int MarkerAddRaw(int line, int marker) override;
    void MarkerDeleteRaw(int line, int marker) override;
    void MarkerDeleteAllRaw(int marker) override;
    int MarkerNextRaw(int line, unsigned mask) override;
    int MarkerPreviousRaw(int line, unsigned mask) override;
    int MarkerLineFromHandle(int handle) override;

    void IndicatorClear(int indicator, int start, int length) override;
    void IndicatorFill(int indicator, int start, int length) override;

    int BraceMatchRaw(int position) override;
    void BraceHighlightRaw(int first, int second) override { braceHighlight_ = {first, second}, badBrace_ = -1; }
    void BraceBadLightRaw(int position) override { badBrace_ = position, braceHighlight_ = {-1, -1}; }

    void SetProperty(const std::string& key, const std::string& value) override { properties_[key] = value; }

private:
    struct Marker {
        int handle;
        int marker;
        int line;
    };
    struct Snapshot {
        std::string text;
        int anchor;
        int caret;
    };

    std::vector<SentMessage> sent_;
    int Clamp(int position) const;
    std::vector<int> LineStarts() const;
    bool MatchesAt(unsigned flags, std::size_t at, std::string_view utf8) const;
    // Every change of the text goes through here: markers, selection, target and indicators
    // move with it, and the listener hears of it. Returns the length put in.
    int Edit(int start, int end, std::string_view utf8);
    void Restore(const Snapshot& snapshot);
    void Notify(const EditorNotification& notification);

    IEditorListener* listener_ = nullptr;
    int modEventMask_ = 0x3;
    bool usePopup_ = true;
    bool inInsertCheck_ = false;
    std::string pendingInsertion_;
    AutoCState autoC_;
    std::string text_;
    int anchor_ = 0;
    int caret_ = 0;
    int targetStart_ = 0;
    int targetEnd_ = 0;
    bool readOnly_ = false;
    bool overtype_ = false;
    bool atSavePoint_ = true;
    bool focused_ = false;
    int lexer_ = 1;
    int firstVisible_ = 0;
    int linesOnScreen_ = 20;
    int marginWidths_[5] = {0, 16, 0, 0, 0};
    int marginWidthCalls_ = 0;
    unsigned sensitiveMargins_ = 0;
    std::vector<Marker> markers_;
    int nextHandle_ = 1;
    std::map<int, int> markerSymbols_;
    std::map<int, std::vector<std::string>> markerPixmaps_;
    std::map<int, std::vector<bool>> indicators_;
    std::pair<int, int> braceHighlight_{-1, -1};
    int badBrace_ = -1;
    std::map<std::string, std::string> properties_;
    std::map<int, std::string> keywords_;
    std::map<int, StyleRecord> styles_;
    std::map<int, std::string> annotations_;
    std::optional<std::string> callTip_;
    std::pair<int, int> callTipHighlight_{0, 0};
    std::optional<std::string> hoverTip_;
    std::pair<int, int> hoverTipPoint_{0, 0};
    int hoverTipShows_ = 0;
    std::string clipboard_;
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
};

} // namespace qor
