// The editor control as the views, the find dialogs and the style configuration see it: the
// system's one way to drive a source editor. Two implementations exist: the wx one over the
// real control, and a headless fake for tests. The operations that are more than one control
// call are written once, in EditorControlCore.
//
// Texts crossing this interface are the system's bytes; the control holds UTF-8 (see
// EditorTextCodec.h). Positions are the control's own; ByteColumnFromPosition and
// PositionFromByteColumn convert to and from the byte columns that the assembler and the
// build messages use. Lines are 0-based unless an operation says 1-based.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct EditorLexerRow;

// The marker numbering every editor view shares.
namespace EditorMarker {
inline constexpr int Bookmark = 0;
inline constexpr int KyvBreakpoint = 13;
inline constexpr int WyxBreakpointOther = 14;
inline constexpr int WyxBreakpointSelected = 15;
inline constexpr int LocatedLine = 16;
inline constexpr int LocatedListingLine = 17;
inline constexpr int TagA = 18;
inline constexpr int TagB = 19;
inline constexpr int DebugPosition = 20;
inline constexpr int WyxHaltedOther = 21;
inline constexpr int WyxHaltedSelected = 22;
inline constexpr int ExecutionLine = 23;
inline constexpr int ListingExecutionLine = 24;
inline constexpr int FolderEnd = 25; // 25 to 31: the fold margin's markers
} // namespace EditorMarker

// Marker shapes, numbered as the control numbers them.
namespace EditorMarkerSymbol {
inline constexpr int Circle = 0;
inline constexpr int Arrow = 2;
inline constexpr int SmallRect = 3;
inline constexpr int ShortArrow = 4;
inline constexpr int VLine = 9;
inline constexpr int LCorner = 10;
inline constexpr int TCorner = 11;
inline constexpr int BoxPlus = 12;
inline constexpr int BoxPlusConnected = 13;
inline constexpr int BoxMinus = 14;
inline constexpr int BoxMinusConnected = 15;
} // namespace EditorMarkerSymbol

namespace EditorSearch {
inline constexpr unsigned WholeWord = 0x2;
inline constexpr unsigned MatchCase = 0x4;
inline constexpr unsigned RegularExpression = 0x00200000;
} // namespace EditorSearch

// Notification codes as the control numbers them, and the system's mouse-move addition.
namespace EditorNotify {
inline constexpr int CharAdded = 2001;
inline constexpr int SavePointReached = 2002;
inline constexpr int SavePointLeft = 2003;
inline constexpr int Key = 2005;
inline constexpr int DoubleClick = 2006;
inline constexpr int UpdateUI = 2007;
inline constexpr int Modified = 2008;
inline constexpr int MarginClick = 2010;
inline constexpr int HotspotClick = 2019;
inline constexpr int HotspotDoubleClick = 2020;
inline constexpr int CallTipClick = 2021;
inline constexpr int AutoCSelection = 2022;
inline constexpr int AutoCCancelled = 2025;
inline constexpr int AutoCCharDeleted = 2026;
inline constexpr int AutoCCompleted = 2030;
inline constexpr int MarginRightClick = 2031;
inline constexpr int MouseMoved = 2033;
} // namespace EditorNotify

namespace EditorModifier {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
inline constexpr int MarginDoubleClick = 0x20;
} // namespace EditorModifier

// Modification types of the Modified notification.
namespace EditorModification {
inline constexpr int InsertText = 0x1;
inline constexpr int DeleteText = 0x2;
inline constexpr int InsertCheck = 0x100000; // reported before an insertion; see ChangeInsertion
} // namespace EditorModification

// Styles with a meaning of their own.
namespace EditorStyle {
inline constexpr int KnownSymbol = 28; // library names of keyword list 6
inline constexpr int AnnotationOther = 29;
inline constexpr int AnnotationWarning = 30;
inline constexpr int AnnotationError = 31;
inline constexpr int Default = 32;
inline constexpr int LineNumber = 33;
} // namespace EditorStyle

// Control messages, numbered as the control numbers them, that callers send through
// IEditorControl::SendEditor where they follow the control's own sequence of messages.
namespace EditorMessage {
inline constexpr int EmptyUndoBuffer = 2175;
inline constexpr int ConvertEols = 2029;
inline constexpr int SetEolMode = 2031;
inline constexpr int SetTabWidth = 2036;
inline constexpr int MarkerDefine = 2040;
inline constexpr int MarkerSetFore = 2041;
inline constexpr int MarkerSetBack = 2042;
inline constexpr int StyleClearAll = 2050;
inline constexpr int StyleSetFore = 2051;
inline constexpr int StyleSetBack = 2052;
inline constexpr int StyleSetBold = 2053;
inline constexpr int StyleSetItalic = 2054;
inline constexpr int StyleSetSize = 2055;
inline constexpr int StyleSetFont = 2056; // text
inline constexpr int StyleSetEolFilled = 2057;
inline constexpr int StyleResetDefault = 2058;
inline constexpr int StyleSetUnderline = 2059;
inline constexpr int StyleSetSizeFractional = 2061;
inline constexpr int SetCaretFore = 2069;
inline constexpr int SetCaretPeriod = 2076;
inline constexpr int IndicSetStyle = 2080;
inline constexpr int IndicSetFore = 2082;
inline constexpr int SetCaretLineVisible = 2096;
inline constexpr int SetCaretLineBack = 2098;
inline constexpr int SetIndent = 2122;
inline constexpr int SetUseTabs = 2124;
inline constexpr int SetIndentationGuides = 2132;
inline constexpr int SetFoldFlags = 2233;
inline constexpr int SetMarginWidthN = 2242;
inline constexpr int SetMarginMaskN = 2244;
inline constexpr int SetMarginSensitiveN = 2246;
inline constexpr int TextWidth = 2276; // text
inline constexpr int SetFoldMarginColour = 2290;
inline constexpr int SetFoldMarginHiColour = 2291;
inline constexpr int SetCaretLineBackAlpha = 2470;
inline constexpr int IndicSetUnder = 2510;
inline constexpr int IndicSetAlpha = 2523;
inline constexpr int AnnotationSetVisible = 2548;
inline constexpr int SetCaretLineFrame = 2705;
inline constexpr int SetKeywords = 4005; // text
} // namespace EditorMessage

// The indicator of the word highlight.
inline constexpr int EditorWordIndicator = 8;
// Keyword list whose words are styled EditorStyle::KnownSymbol ahead of every other list.
inline constexpr int EditorKnownSymbolsList = 6;
// A call-tip click on link d is reported at this position plus d.
inline constexpr int EditorCallTipLinkBase = 16;
// A hover tip left alone hides itself after this long.
inline constexpr int EditorHoverTipMs = 20000;

struct EditorNotification {
    int code = 0;
    int position = -1;
    int character = 0;
    int modifiers = 0;
    int modificationType = 0;
    int length = 0;
    int linesAdded = 0;
    int margin = 0;
    int x = 0; // mouse position in the control's client coordinates (MouseMoved)
    int y = 0;
    std::string text; // system bytes: the text of an insert check, the chosen completion
};

class IEditorListener {
public:
    virtual ~IEditorListener() = default;
    virtual void OnEditorNotification(const EditorNotification& notification) = 0;
};

class IEditorControl {
public:
    virtual ~IEditorControl() = default;

    virtual void SetListener(IEditorListener* listener) = 0;

    // Set-up done once before the first file is loaded: indentation, caret, fold margin, line
    // feeds only inside the editor, the bookmark marker.
    virtual void Init() = 0;

    // Text and files.
    virtual void SetText(std::string_view bytes) = 0;
    // The whole text; false (and `bytes` unchanged) when it is too long to copy.
    virtual bool GetTextString(std::string& bytes) = 0;
    virtual bool GetTextRange(std::string& bytes, int start, int end) = 0;
    virtual std::string GetSelectedText() = 0;
    // An empty path changes nothing and succeeds. A file that cannot be opened changes nothing.
    virtual bool LoadFile(const std::string& path) = 0;
    // Writes the text with the line ends and the encoding of the file last loaded (CR LF and
    // UTF-8 for a new file).
    virtual bool SaveFile(const std::string& path) = 0;
    // The whole text as SaveFile would write it; false when it is too long to copy or the file's
    // encoding cannot hold it.
    virtual bool GetFileBytes(std::string& bytes) = 0;
    // Whether the file's encoding holds every character of the text: an 8-bit file cannot hold
    // one above U+00FF, which is never dropped or replaced in silence.
    virtual bool FileEncodingHoldsText() = 0;
    // From now on the text is saved as UTF-8.
    virtual void SaveAsUtf8() = 0;
    // Marks the text as saved, for a save that wrote GetFileBytes by other means.
    virtual void SetSavePoint() = 0;
    virtual bool IsModified() = 0;
    virtual void SetReadOnly(bool on) = 0;
    virtual bool GetReadOnly() = 0;

    // One control message (EditorMessage), for callers that follow the control's own sequence;
    // the text form passes system bytes as lParam. Messages that style 28 or keyword list 6 take
    // go through the same mapping as the operations below.
    virtual std::intptr_t SendEditor(int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) = 0;
    virtual std::intptr_t SendEditorText(int message, std::uintptr_t wParam, std::string_view bytes) = 0;

    // Lexer and styles.
    virtual bool SetLexerForFile(const std::string& path) = 0;
    virtual const EditorLexerRow* GetLexerRow() const = 0;
    virtual std::string_view GetLanguageName() const = 0;
    virtual void SetLexer(int lexer) = 0;
    virtual void SetKeywords(int list, std::string_view words) = 0;
    virtual void Colourise() = 0;
    virtual void SetFontName(int style, const std::string& face) = 0;
    virtual void SetFontSize(int style, int points) = 0;
    virtual void SetForeground(int style, std::uint32_t colour) = 0; // 0x00BBGGRR
    virtual void SetBackground(int style, std::uint32_t colour) = 0;
    virtual void SetBold(int style, bool on) = 0;
    virtual void SetItalic(int style, bool on) = 0;
    virtual void SetUnderline(int style, bool on) = 0;
    virtual void SetHotspot(int style, bool on) = 0;
    virtual int GetCurrentStyle() = 0;

    // Margins and folding.
    virtual int GetLineCount() = 0; // digits the line-number margin needs, plus one
    virtual int GetTextWidth() = 0;
    virtual void SetLineNumberMarginWidth(bool show) = 0;
    virtual void SetMarkerMarginWidth(bool show) = 0;
    virtual void SetFoldMarginWidth(bool show) = 0;
    virtual void SetMarginSensitive(int margin, bool on) = 0;
    virtual int GetCurrentFoldLevel() = 0;
    virtual void ToggleFoldAt(int margin, int position) = 0;

    // Editing.
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Clear() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanRedo() = 0;
    virtual bool CanPaste() = 0;
    virtual void SelectAll() = 0;
    virtual bool GetOvertype() = 0;
    virtual void SetOvertype(bool on) = 0;
    virtual void DeleteBack() = 0;
    // Which modifications are reported (EditorModification bits).
    virtual void SetModEventMask(int mask) = 0;
    // Replaces the text about to be inserted; only while an InsertCheck is being reported.
    virtual void ChangeInsertion(std::string_view bytes) = 0;
    // Whether the control shows its own context menu.
    virtual void UsePopup(bool on) = 0;

    // Caret, lines and positions.
    virtual int GetCurrentLine() = 0;
    virtual int GetCurrentColumn() = 0;
    virtual int GetCurrentPosition() = 0;
    virtual int GetSelectionStart() = 0;
    virtual int GetSelectionEnd() = 0;
    virtual void SetSelection(int anchor, int caret) = 0;
    virtual void GotoLine(int line1) = 0; // 1-based
    virtual void GotoPosition(int position) = 0;
    virtual void ShowLineCentered(int line) = 0;
    virtual int GetLineTotal() = 0; // lines of the text
    virtual int LineFromPosition(int position) = 0;
    virtual int PositionFromLine(int line) = 0;
    // Where the line's text ends, before its line end (whatever line end the file has).
    virtual int LineEndPosition(int line) = 0;
    virtual int ByteColumnFromPosition(int position) = 0;
    virtual int PositionFromByteColumn(int line, int column) = 0;
    virtual void SetFocus() = 0;
    virtual int WordStartPosition(int position, bool onlyWordCharacters) = 0;
    virtual int WordEndPosition(int position, bool onlyWordCharacters) = 0;
    // The line's text and its length in bytes, line end included.
    virtual std::string GetLine(int line) = 0;
    virtual int LineLength(int line) = 0;
    // The position of the character at a client point, or -1 when no text is near it.
    virtual int PositionFromPointClose(int x, int y) = 0;
    // The client point where the character at the position is drawn (its left edge and the top
    // of its line).
    virtual int PointXFromPosition(int position) = 0;
    virtual int PointYFromPosition(int position) = 0;

    // Bookmarks (marker 0, 1-based lines).
    virtual void MarkerAdd(int line1) = 0;
    virtual void MarkerDelete(int line1) = 0;
    virtual bool MarkerGet(int line1) = 0;
    virtual bool GotoNextMarker(int line) = 0;     // -1: from the caret line
    virtual bool GotoPreviousMarker(int line) = 0; // -1: from two lines above the caret

    // Markers that follow their lines, found again by a caller's key.
    virtual void SetSingleMarker(int marker, int line) = 0;
    virtual void AddMarker(int line, int key, int marker) = 0;
    virtual int FindMarkerLine(int key, int marker) = 0;
    virtual void DeleteMarker(int line, int marker) = 0;
    // Deletes every marker of that number, keeping the records of the others.
    virtual void MarkerDeleteAll(int marker) = 0;
    virtual unsigned MarkersOnLine(int line) = 0;

    // Find, replace and highlight, with the stored search flags.
    virtual void SetSearchFlags(unsigned flags) = 0;
    virtual bool FindForward(std::string_view text) = 0;
    virtual bool FindBackward(std::string_view text) = 0;
    virtual void ReplaceSelection(std::string_view replacement) = 0;
    virtual int ReplaceAll(std::string_view search, std::string_view replacement, bool onlyInSelection) = 0;
    virtual void HighlightWord(std::string_view text) = 0;
    virtual void ClearWordHighlight() = 0;
    virtual void MatchBraces() = 0;

    // Build messages under their lines.
    virtual void AnnotationSetText(int line, std::string_view bytes, int style) = 0;
    virtual void AnnotationClearAll() = 0;

    // Call tips; links are written 0x1E, a digit, ':' or '>', the link text, 0x1F.
    virtual void CallTipShow(int position, std::string_view bytes) = 0;
    virtual void CallTipSetHighlight(int start, int end) = 0; // byte offsets into the tip
    virtual void CallTipCancel() = 0;
    virtual bool CallTipActive() = 0;

    // The hover tip: a text of lines in a popup of its own with its top left at the client
    // point, at most half the screen wide, hidden by HoverTipHide or after EditorHoverTipMs.
    virtual void HoverTipShow(int x, int y, std::string_view bytes) = 0;
    virtual void HoverTipHide() = 0;

    // Completion lists; `lengthEntered` is the length of the word typed so far, in positions.
    virtual void AutoCShow(int lengthEntered, std::string_view items) = 0;
    virtual void AutoCCancel() = 0;
    virtual bool AutoCActive() = 0;
    virtual void AutoCSetSeparator(char separator) = 0;
    virtual void AutoCSetIgnoreCase(bool on) = 0;
    virtual void AutoCSetMaxHeight(int rows) = 0;
    virtual void AutoCSetAutoHide(bool on) = 0;
    virtual void AutoCStops(std::string_view characters) = 0;
    virtual void AutoCSetFillUps(std::string_view characters) = 0;
};

} // namespace qor
