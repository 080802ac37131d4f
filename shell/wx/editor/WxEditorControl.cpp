/*
 * Drives one wxStyledTextCtrl through the editor's own calls and turns its events into
 * notifications for a single listener. Create must succeed first, because the calls use the
 * control without testing it. Text in system bytes is converted to UTF-8 on the way in, while the
 * document, search and target calls take UTF-8 as it is. The known symbols have a style number of
 * their own for callers, but the C lexer draws them in a substyle allocated at run time; their
 * look and words are therefore recorded here and sent again whenever that substyle is set up.
 */
#include "shell/wx/editor/WxEditorControl.h"

#include "shell/editor/EditorControlXpm.h"
#include "shell/editor/EditorLexerChoice.h"
#include "shell/editor/EditorTextCodec.h"

#include <wx/settings.h>
#include <wx/time.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace qor {
namespace {

// Scintilla's "search in target" message: the typed wx call takes a wxString, and the text
// must reach the control as the UTF-8 bytes we made of the system's bytes.
constexpr int MessageSearchInTarget = 2197;
// The C lexer's identifier style, whose substyle carries the known symbols.
constexpr int CppIdentifierStyle = 11;
// The fixed-pitch family fontconfig always resolves.
constexpr const char* EditorFace = "Monospace";

// The lowest byte is red, so 0x0000FF is pure red; the top byte is ignored.
wxColour ToColour(std::uint32_t bgr) {
    return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The length is passed, so the view need not end in NUL. Bytes that are not valid UTF-8 give an
// empty string, which is why system bytes go through BytesToEditorText first.
wxString Utf8ToWx(std::string_view utf8) {
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

// An empty view may hold a null pointer; the control gets a valid one in its place.
const char* Data(std::string_view text) {
    return text.empty() ? "" : text.data();
}

// Splits at white space; the set drops repeated words and sorts the rest.
std::set<std::string> Words(const std::string& list) {
    std::istringstream in(list);
    std::set<std::string> words;
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

} // namespace

WxEditorControl::WxEditorControl() = default;

WxEditorControl::~WxEditorControl() {
    // The event handlers refer to this object: the window must not outlive it.
    if (callTip_)
        callTip_->Destroy();
    if (hoverTip_)
        hoverTip_->Destroy();
    // The control goes last: both tips were created as its children, and destroying it first would
    // take them with it.
    if (control_)
        control_->Destroy();
}

bool WxEditorControl::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size) {
    auto* control = new wxStyledTextCtrl();
    // Creation in two steps lets a failure be reported. control_ is set only after success, so
    // after a failure the destructor has nothing to destroy.
    if (!control->Create(parent, id, position, size, 0, "Title")) {
        delete control;
        return false;
    }
    control_ = control;
    DefineSystemMarkers();
    control->SetAdditionalSelectionTyping(true);
    control->SetMultiPaste(1);
    for (int style = 0; style < 256; ++style) {
        if (style == EditorStyle::LineNumber)
            continue;
        control->StyleSetFaceName(style, EditorFace);
        // Fractional sizes count hundredths of a point, so 1000 is 10 points. SetUpKnownSymbols
        // falls back to the same face and size.
        control->StyleSetSizeFractional(style, 1000);
    }
    int doubleClickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, control);
    int doubleClickDistance = wxSystemSettings::GetMetric(wxSYS_DCLICK_X, control);
    // GetMetric gives -1 for a value the platform does not know; then 500 ms and 4 pixels apply.
    mouse_.SetDoubleClick(doubleClickMs > 0 ? doubleClickMs : 500, doubleClickDistance > 0 ? doubleClickDistance : 4);
    BindEvents();
    return true;
}

// Each handler ends with Skip, so the control's own handling still runs after the listener has
// been told. The handlers hold `this`, which ties the life of the control to this object.
void WxEditorControl::BindEvents() {
    wxStyledTextCtrl* control = control_.get();
    const auto forward = [this, control](wxEventTypeTag<wxStyledTextEvent> type, int code) {
        control->Bind(type, [this, code](wxStyledTextEvent& event) {
            EditorNotification n;
            n.code = code;
            n.position = event.GetPosition();
            // The listener gets at most one byte per character: a key of 0x20AC arrives as '?'.
            n.character = event.GetKey() <= 0xFF ? event.GetKey() : '?';
            n.modifiers = event.GetModifiers();
            n.modificationType = event.GetModificationType();
            n.length = event.GetLength();
            n.linesAdded = event.GetLinesAdded();
            n.margin = event.GetMargin();
            n.x = event.GetX();
            n.y = event.GetY();
            // Only these notifications carry text, so the conversion is not made for every other
            // modification.
            if ((code == EditorNotify::Modified && (n.modificationType & EditorModification::InsertCheck)) ||
                code == EditorNotify::AutoCSelection || code == EditorNotify::AutoCCompleted) {
                const wxString text = event.GetText();
                // The buffer may point into the string, so the string is kept in a variable of its
                // own until the bytes are copied.
                const wxScopedCharBuffer utf8 = text.utf8_str();
                n.text = EditorTextToBytes(std::string_view(utf8.data(), utf8.length()));
            }
            Notify(n);
            event.Skip();
        });
    };
    forward(wxEVT_STC_CHARADDED, EditorNotify::CharAdded);
    forward(wxEVT_STC_SAVEPOINTREACHED, EditorNotify::SavePointReached);
    forward(wxEVT_STC_SAVEPOINTLEFT, EditorNotify::SavePointLeft);
    forward(wxEVT_STC_DOUBLECLICK, EditorNotify::DoubleClick);
    forward(wxEVT_STC_UPDATEUI, EditorNotify::UpdateUI);
    forward(wxEVT_STC_MODIFIED, EditorNotify::Modified);
    forward(wxEVT_STC_HOTSPOT_CLICK, EditorNotify::HotspotClick);
    forward(wxEVT_STC_HOTSPOT_DCLICK, EditorNotify::HotspotDoubleClick);
    forward(wxEVT_STC_MARGIN_RIGHT_CLICK, EditorNotify::MarginRightClick);
    forward(wxEVT_STC_AUTOCOMP_SELECTION, EditorNotify::AutoCSelection);
    forward(wxEVT_STC_AUTOCOMP_CANCELLED, EditorNotify::AutoCCancelled);
    forward(wxEVT_STC_AUTOCOMP_CHAR_DELETED, EditorNotify::AutoCCharDeleted);
    forward(wxEVT_STC_AUTOCOMP_COMPLETED, EditorNotify::AutoCCompleted);

    // Margin clicks are not sent through `forward` because their modifiers are worked out by
    // mouse_, which holds the double-click limits set in Create. It is given the point of the last
    // press and the present time in milliseconds.
    control->Bind(wxEVT_STC_MARGINCLICK, [this](wxStyledTextEvent& event) {
        EditorNotification n;
        n.code = EditorNotify::MarginClick;
        n.position = event.GetPosition();
        n.margin = event.GetMargin();
        n.modifiers = mouse_.MarginClickModifiers(event.GetModifiers(), lastPress_.x, lastPress_.y,
                                                  wxGetLocalTimeMillis().GetValue());
        Notify(n);
        event.Skip();
    });
    // Bound handlers run before the control's own, so the press is known when the control
    // reports the margin click it causes.
    const auto press = [this](wxMouseEvent& event) {
        lastPress_ = event.GetPosition();
        event.Skip();
    };
    control->Bind(wxEVT_LEFT_DOWN, press);
    // The second press of a double click arrives as a double-click event and not as another press,
    // so both must record the point.
    control->Bind(wxEVT_LEFT_DCLICK, press);
    // The tip belongs to the word under the mouse: it goes when the mouse leaves the editor.
    control->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        HoverTipHide();
        event.Skip();
    });
    control->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        const wxPoint at = event.GetPosition();
        // Motion events that mouse_ does not count as a change of position are not reported, but
        // still reach the control.
        if (mouse_.MoveChangesPosition(at.x, at.y)) {
            EditorNotification n;
            n.code = EditorNotify::MouseMoved;
            n.x = at.x;
            n.y = at.y;
            Notify(n);
        }
        event.Skip();
    });
}

// Without a listener the notification is dropped, so events during creation do no harm.
void WxEditorControl::Notify(const EditorNotification& notification) {
    if (listener_)
        listener_->OnEditorNotification(notification);
}

void WxEditorControl::Init() {
    wxStyledTextCtrl* c = control_.get();
    c->ClearDocumentStyle();
    c->SetIndentationGuides(1);
    c->SetTabWidth(4);
    c->SetIndent(4);
    c->SetCaretPeriod(400);
    c->SetFoldFlags(16);
    // Bits 25 to 31 are set: margin 2 shows those marker numbers and no others. The cast is needed
    // because the value does not fit a positive int.
    c->SetMarginMask(2, static_cast<int>(0xFE000000u));
    // From here only insertions and deletions are reported. The insert check that ChangeInsertion
    // answers arrives only after SetModEventMask has added it.
    c->SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT);
    c->SetMarginSensitive(2, true);
    // This rewrites the line ends already in the text, while the mode set next decides what new
    // lines get; each is needed for a text with LF alone.
    c->ConvertEOLs(wxSTC_EOL_LF);
    c->SetEOLMode(wxSTC_EOL_LF);
    c->MarkerDefine(EditorMarker::Bookmark, wxSTC_MARK_CIRCLE);
    c->SetYCaretPolicy(8, 0);
}

bool WxEditorControl::IsModified() {
    return control_->GetModify();
}
void WxEditorControl::SetReadOnly(bool on) {
    control_->SetReadOnly(on);
}
bool WxEditorControl::GetReadOnly() {
    return control_->GetReadOnly();
}

// May be called before or after the keywords and the known symbols' look are set, since both are
// kept here and sent from SetUpKnownSymbols.
void WxEditorControl::SetLexer(int lexer) {
    lexer_ = lexer;
    control_->SetLexer(lexer);
    // A substyle belongs to the lexer that allocated it. With -1 the style setters and
    // SendKeywordLists leave it alone, as they must under any other lexer.
    knownSubstyle_ = -1;
    if (lexer == EditorLexerCpp)
        SetUpKnownSymbols();
}

void WxEditorControl::SetUpKnownSymbols() {
    wxStyledTextCtrl* c = control_.get();
    // Allocating again (the same lexer set again) gives the same substyle with no words: the
    // words are sent again below.
    const int first = c->AllocateSubStyles(CppIdentifierStyle, 1);
    // A negative number means that no substyle was given; the known symbols then keep the lexer's
    // ordinary colouring.
    if (first < 0)
        return;
    knownSubstyle_ = first;
    // The substyle starts as a copy of the identifier style; then what was set for the style
    // of the known symbols.
    const KnownSymbolLook& look = knownLook_;
    // The recorded values are optional. Face and size fall back to the editor's defaults, and any
    // other value that was never set leaves the substyle's copy as it is.
    if (look.face)
        c->StyleSetFaceName(first, Utf8ToWx(BytesToEditorText(*look.face)));
    else
        c->StyleSetFaceName(first, EditorFace);
    c->StyleSetSizeFractional(first, look.hundredths ? *look.hundredths : 1000);
    if (look.eolFilled)
        c->StyleSetEOLFilled(first, *look.eolFilled);
    if (look.fore)
        c->StyleSetForeground(first, ToColour(*look.fore));
    if (look.back)
        c->StyleSetBackground(first, ToColour(*look.back));
    if (look.bold)
        c->StyleSetBold(first, *look.bold);
    if (look.italic)
        c->StyleSetItalic(first, *look.italic);
    if (look.underline)
        c->StyleSetUnderline(first, *look.underline);
    if (look.hotspot)
        c->StyleSetHotSpot(first, *look.hotspot);
    SendKeywordLists();
}

// The list is stored as UTF-8 under any lexer, so that a later change to the C lexer can use it. A
// list number out of range is ignored.
void WxEditorControl::SetKeywords(int list, std::string_view words) {
    if (list < 0 || list >= static_cast<int>(keywordLists_.size()))
        return;
    keywordLists_[static_cast<std::size_t>(list)] = BytesToEditorText(words);
    // The known symbols go to the substyle's identifiers and not to a keyword list of the lexer,
    // so SetKeyWords is not called for them.
    if (list == EditorKnownSymbolsList) {
        SendKeywordLists();
        return;
    }
    // The whole list goes first and SendKeywordLists then replaces it with the filtered one. In
    // the other order the known symbols would be back in the list.
    control_->SetKeyWords(list, Utf8ToWx(keywordLists_[static_cast<std::size_t>(list)]));
    if (list == 0 || list == 1 || list == 3)
        SendKeywordLists();
}

// Under the C lexer the keyword lists 0, 1 and 3 are tested before the identifier substyles;
// the known symbols come first, so they are left out of those lists.
void WxEditorControl::SendKeywordLists() {
    // Without the C lexer and its substyle nothing is sent; the lists wait in keywordLists_.
    if (lexer_ != EditorLexerCpp || knownSubstyle_ < 0)
        return;
    const std::string& symbols = keywordLists_[EditorKnownSymbolsList];
    control_->SetIdentifiers(knownSubstyle_, Utf8ToWx(symbols));
    const std::set<std::string> known = Words(symbols);
    for (int list : {0, 1, 3}) {
        // The filter starts from the list as it was given, not as last sent, so a word taken out
        // of the known symbols becomes a keyword again.
        const std::string& given = keywordLists_[static_cast<std::size_t>(list)];
        if (given.empty())
            continue;
        // With "Foo" a known symbol and "int Foo int" given, the words are Foo and int, and kept
        // becomes "int".
        std::string kept;
        for (const std::string& word : Words(given)) {
            if (known.count(word))
                continue;
            if (!kept.empty())
                kept += ' ';
            kept += word;
        }
        // Sent even when kept is empty: if every word is a known symbol, the control must lose its
        // earlier list.
        control_->SetKeyWords(list, Utf8ToWx(kept));
    }
}

void WxEditorControl::Colourise() {
    // An end of -1 stands for the end of the text, so the whole document is styled again.
    control_->Colourise(0, -1);
}

// Applies one setting to a style and, for the known symbols' style, to the substyle as well. If
// the substyle is 130, setting bold for the known symbols reaches both numbers, and for any other
// style just the one. Numbers outside 0 to 255 are ignored.
template <typename Apply>
void WxEditorControl::ForStyle(int style, Apply apply) {
    if (style < 0 || style > 255)
        return;
    apply(style);
    if (style == EditorStyle::KnownSymbol && knownSubstyle_ >= 0)
        apply(knownSubstyle_);
}

// Like the setters after it, this records the value for the known symbols before applying it.
// Without the record, a value set before the C lexer is chosen would never reach the substyle,
// which does not exist yet. The face is recorded in system bytes and converted when used.
void WxEditorControl::SetFontName(int style, const std::string& face) {
    if (style == EditorStyle::KnownSymbol)
        knownLook_.face = face;
    const wxString name = Utf8ToWx(BytesToEditorText(face));
    ForStyle(style, [&](int s) { control_->StyleSetFaceName(s, name); });
}

void WxEditorControl::SetFontSize(int style, int points) {
    if (style == EditorStyle::KnownSymbol)
        knownLook_.hundredths = points * 100;
    ForStyle(style, [&](int s) { control_->StyleSetSize(s, points); });
}

void WxEditorControl::SetForeground(int style, std::uint32_t colour) {
    if (style == EditorStyle::KnownSymbol)
        knownLook_.fore = colour;
    ForStyle(style, [&](int s) { control_->StyleSetForeground(s, ToColour(colour)); });
}

void WxEditorControl::SetBackground(int style, std::uint32_t colour) {
    if (style == EditorStyle::KnownSymbol)
        knownLook_.back = colour;
    ForStyle(style, [&](int s) { control_->StyleSetBackground(s, ToColour(colour)); });
}

void WxEditorControl::SetBold(int style, bool on) {
    if (style == EditorStyle::KnownSymbol)
        knownLook_.bold = on;
    ForStyle(style, [&](int s) { control_->StyleSetBold(s, on); });
}

void WxEditorControl::SetItalic(int style, bool on) {
    if (style == EditorStyle::KnownSymbol)
        knownLook_.italic = on;
    ForStyle(style, [&](int s) { control_->StyleSetItalic(s, on); });
}

void WxEditorControl::SetUnderline(int style, bool on) {
    if (style == EditorStyle::KnownSymbol)
        knownLook_.underline = on;
    ForStyle(style, [&](int s) { control_->StyleSetUnderline(s, on); });
}

void WxEditorControl::SetHotspot(int style, bool on) {
    if (style == EditorStyle::KnownSymbol)
        knownLook_.hotspot = on;
    ForStyle(style, [&](int s) { control_->StyleSetHotSpot(s, on); });
}

// Style messages are taken apart here, so that they pass through the same recording and doubling
// as the direct setters. Sent straight to the control, they would miss the substyle. Other
// messages go through unchanged.
std::intptr_t WxEditorControl::SendEditor(int message, std::uintptr_t wParam, std::intptr_t lParam) {
    namespace msg = EditorMessage;
    const int style = static_cast<int>(wParam);
    const auto colour = static_cast<std::uint32_t>(lParam);
    switch (message) {
    case msg::StyleSetFore:
        SetForeground(style, colour);
        return 0;
    case msg::StyleSetBack:
        SetBackground(style, colour);
        return 0;
    case msg::StyleSetBold:
        SetBold(style, lParam != 0);
        return 0;
    case msg::StyleSetItalic:
        SetItalic(style, lParam != 0);
        return 0;
    case msg::StyleSetUnderline:
        SetUnderline(style, lParam != 0);
        return 0;
    case msg::StyleSetSize:
        SetFontSize(style, static_cast<int>(lParam));
        return 0;
    case msg::StyleSetSizeFractional:
        // There is no setter for the fractional size or the end-of-line fill, so both are recorded
        // and applied in place.
        if (style == EditorStyle::KnownSymbol)
            knownLook_.hundredths = static_cast<int>(lParam);
        ForStyle(style, [&](int s) { control_->StyleSetSizeFractional(s, static_cast<int>(lParam)); });
        return 0;
    case msg::StyleSetEolFilled:
        if (style == EditorStyle::KnownSymbol)
            knownLook_.eolFilled = lParam != 0;
        ForStyle(style, [&](int s) { control_->StyleSetEOLFilled(s, lParam != 0); });
        return 0;
    // The record is emptied together with the control's styles; otherwise the next SetLexer would
    // bring the old look back.
    case msg::StyleClearAll:
        // Every style, the known symbols' included, becomes the default style.
        knownLook_ = KnownSymbolLook{};
        control_->StyleClearAll();
        return 0;
    case msg::SetCaretLineFrame:
        return 0; // the control of wx 3.2 draws no caret-line frame
    default:
        return control_->SendMsg(message, static_cast<wxUIntPtr>(wParam), static_cast<wxIntPtr>(lParam));
    }
}

// Fonts and keywords go to their setters for the sake of the known symbols. Other text is
// converted to UTF-8 and passed as a pointer.
std::intptr_t WxEditorControl::SendEditorText(int message, std::uintptr_t wParam, std::string_view bytes) {
    switch (message) {
    case EditorMessage::StyleSetFont:
        SetFontName(static_cast<int>(wParam), std::string(bytes));
        return 0;
    case EditorMessage::SetKeywords:
        SetKeywords(static_cast<int>(wParam), bytes);
        return 0;
    default: {
        const std::string utf8 = BytesToEditorText(bytes);
        // The control reads the string during the call, so utf8 has to live until SendMsg returns.
        return control_->SendMsg(message, static_cast<wxUIntPtr>(wParam), reinterpret_cast<wxIntPtr>(utf8.c_str()));
    }
    }
}

// Turns the substyle back into the known symbols' style number, so callers can compare with that
// and need not know the number allocated.
int WxEditorControl::GetCurrentStyle() {
    const int style = control_->GetStyleAt(control_->GetCurrentPos());
    return knownSubstyle_ >= 0 && style == knownSubstyle_ ? EditorStyle::KnownSymbol : style;
}

void WxEditorControl::SetMarginSensitive(int margin, bool on) {
    control_->SetMarginSensitive(margin, on);
}

void WxEditorControl::Cut() {
    control_->Cut();
}
void WxEditorControl::Copy() {
    control_->Copy();
}
void WxEditorControl::Paste() {
    control_->Paste();
}
void WxEditorControl::Clear() {
    control_->Clear();
}
void WxEditorControl::Undo() {
    control_->Undo();
}
void WxEditorControl::Redo() {
    control_->Redo();
}
bool WxEditorControl::CanUndo() {
    return control_->CanUndo();
}
bool WxEditorControl::CanRedo() {
    return control_->CanRedo();
}
bool WxEditorControl::CanPaste() {
    return control_->CanPaste();
}
void WxEditorControl::SelectAll() {
    control_->SelectAll();
}
bool WxEditorControl::GetOvertype() {
    return control_->GetOvertype();
}
void WxEditorControl::SetOvertype(bool on) {
    control_->SetOvertype(on);
}

int WxEditorControl::GetCurrentColumn() {
    // Columns count tabs at their width: after one leading tab at width 4 the column is 4, though
    // the position has moved by one.
    return control_->GetColumn(control_->GetCurrentPos());
}
int WxEditorControl::GetCurrentPosition() {
    // Positions are byte offsets into the UTF-8 text, so a character outside ASCII takes more than
    // one.
    return control_->GetCurrentPos();
}
int WxEditorControl::GetSelectionStart() {
    return control_->GetSelectionStart();
}
int WxEditorControl::GetSelectionEnd() {
    return control_->GetSelectionEnd();
}
void WxEditorControl::SetSelection(int anchor, int caret) {
    control_->SetSelection(anchor, caret);
}
void WxEditorControl::GotoPosition(int position) {
    control_->GotoPos(position);
}
int WxEditorControl::GetLineTotal() {
    // An empty document still has one line.
    return control_->GetLineCount();
}
int WxEditorControl::LineFromPosition(int position) {
    return control_->LineFromPosition(position);
}
int WxEditorControl::PositionFromLine(int line) {
    return control_->PositionFromLine(line);
}
void WxEditorControl::SetFocus() {
    control_->SetFocus();
}
unsigned WxEditorControl::MarkersOnLine(int line) {
    // Bit n is set when marker n is on the line: markers 1 and 3 give 10. Unsigned keeps marker 31
    // from making the value negative.
    return static_cast<unsigned>(control_->MarkerGet(line));
}

int WxEditorControl::WordStartPosition(int position, bool onlyWordCharacters) {
    return control_->WordStartPosition(position, onlyWordCharacters);
}

int WxEditorControl::WordEndPosition(int position, bool onlyWordCharacters) {
    return control_->WordEndPosition(position, onlyWordCharacters);
}

int WxEditorControl::PositionFromPointClose(int x, int y) {
    // Gives -1 when no character is near the point, so the result must be tested before it is used
    // as a position.
    return control_->PositionFromPointClose(x, y);
}
int WxEditorControl::PointXFromPosition(int position) {
    return control_->PointFromPosition(position).x;
}
int WxEditorControl::PointYFromPosition(int position) {
    return control_->PointFromPosition(position).y;
}
void WxEditorControl::DeleteBack() {
    control_->DeleteBack();
}
void WxEditorControl::SetModEventMask(int mask) {
    control_->SetModEventMask(mask);
}

// Meant for the listener's answer to an insert check, while the control is still waiting to
// insert. The length is that of the UTF-8 bytes: if one system byte becomes two, it is 2.
void WxEditorControl::ChangeInsertion(std::string_view bytes) {
    const std::string utf8 = BytesToEditorText(bytes);
    control_->ChangeInsertion(static_cast<int>(utf8.size()), Utf8ToWx(utf8));
}

void WxEditorControl::UsePopup(bool on) {
    control_->UsePopUp(on ? wxSTC_POPUP_ALL : wxSTC_POPUP_NEVER);
}

// lengthEntered is how much of the word before the caret is already typed. The items are split at
// the character set by AutoCSetSeparator, which must therefore be set beforehand.
void WxEditorControl::AutoCShow(int lengthEntered, std::string_view items) {
    control_->AutoCompShow(lengthEntered, Utf8ToWx(BytesToEditorText(items)));
}

void WxEditorControl::AutoCCancel() {
    control_->AutoCompCancel();
}
bool WxEditorControl::AutoCActive() {
    return control_->AutoCompActive();
}
void WxEditorControl::AutoCSetSeparator(char separator) {
    // Going through unsigned char keeps a separator above 0x7F from turning negative.
    control_->AutoCompSetSeparator(static_cast<unsigned char>(separator));
}
void WxEditorControl::AutoCSetIgnoreCase(bool on) {
    control_->AutoCompSetIgnoreCase(on);
}
void WxEditorControl::AutoCSetMaxHeight(int rows) {
    control_->AutoCompSetMaxHeight(rows);
}
void WxEditorControl::AutoCSetAutoHide(bool on) {
    control_->AutoCompSetAutoHide(on);
}
void WxEditorControl::AutoCStops(std::string_view characters) {
    control_->AutoCompStops(Utf8ToWx(BytesToEditorText(characters)));
}
void WxEditorControl::AutoCSetFillUps(std::string_view characters) {
    control_->AutoCompSetFillUps(Utf8ToWx(BytesToEditorText(characters)));
}

void WxEditorControl::AnnotationSetText(int line, std::string_view bytes, int style) {
    control_->AnnotationSetText(line, Utf8ToWx(BytesToEditorText(bytes)));
    control_->AnnotationSetStyle(line, style);
    // Annotations are hidden until the control is told to show them, so a text set without this
    // call would not appear.
    control_->AnnotationSetVisible(wxSTC_ANNOTATION_STANDARD);
}

void WxEditorControl::AnnotationClearAll() {
    control_->AnnotationClearAll();
}

// The popup is created at the first tip and used again for later ones. Its clicks come back as
// CallTipClick notifications, with position 0 for a click outside the clickable pieces.
void WxEditorControl::CallTipShow(int position, std::string_view bytes) {
    if (!callTip_) {
        callTip_ = new WxCallTipPopup(control_.get(), [this](int clicked) {
            EditorNotification n;
            n.code = EditorNotify::CallTipClick;
            n.position = clicked;
            Notify(n);
        });
    }
    wxPoint at = control_->PointFromPosition(position);
    // The point is the top of the character, so one line height more puts the tip below its line:
    // a top of 40 and a height of 18 give 78 less 20, that is 58.
    at.y += control_->TextHeight(control_->LineFromPosition(position));
    callTip_->ShowTip(control_->ClientToScreen(at), bytes);
}

void WxEditorControl::HoverTipShow(int x, int y, std::string_view bytes) {
    if (!hoverTip_)
        hoverTip_ = new WxHoverPopup(control_.get());
    // x and y are relative to the control, as in the MouseMoved notification, while the popup is
    // placed in screen coordinates.
    hoverTip_->ShowTip(control_->ClientToScreen(wxPoint(x, y)), bytes);
}

void WxEditorControl::HoverTipHide() {
    if (hoverTip_)
        hoverTip_->HideTip();
}

// To be called after CallTipShow: each new tip clears the highlight, and before the first tip
// there is no popup to take one.
void WxEditorControl::CallTipSetHighlight(int start, int end) {
    if (callTip_)
        callTip_->SetHighlight(start, end);
}

void WxEditorControl::CallTipCancel() {
    // The window is only hidden and stays ready for the next CallTipShow.
    if (callTip_)
        callTip_->Hide();
}

bool WxEditorControl::CallTipActive() {
    return callTip_ && callTip_->IsShown();
}

int WxEditorControl::DocLength() {
    return control_->GetLength();
}

// Bounds outside the text are clamped: in a text of 10 bytes, -3 to 50 gives all 10. A reversed or
// empty range gives an empty string.
std::string WxEditorControl::DocRange(int start, int end) {
    const int length = control_->GetLength();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    if (end <= start)
        return {};
    const wxCharBuffer buffer = control_->GetTextRangeRaw(start, end);
    // The length comes from the range and not from a NUL, so NUL bytes in the text are kept.
    return std::string(buffer.data(), static_cast<std::size_t>(end - start));
}

void WxEditorControl::DocSetText(std::string_view utf8) {
    // One undo step, and the text may hold NUL bytes: replace the whole text as a target.
    wxStyledTextCtrl* c = control_.get();
    c->BeginUndoAction();
    c->SetTargetRange(0, c->GetLength());
    c->ReplaceTargetRaw(Data(utf8), static_cast<int>(utf8.size()));
    c->EndUndoAction();
    // Puts the caret at the start with nothing selected. The replacement counts as an edit, so the
    // document is modified until DocSetSavePoint is called.
    c->SetEmptySelection(0);
}

// Gives one byte from 0 to 255, not a character: é reads as 0xC3 and then 0xA9. Outside the text
// the result is 0, the same as for a NUL in it.
int WxEditorControl::DocCharAt(int position) {
    if (position < 0 || position >= control_->GetLength())
        return 0;
    return control_->GetCharAt(position) & 0xFF;
}

void WxEditorControl::DocSetSavePoint() {
    control_->SetSavePoint();
}
void WxEditorControl::DocEmptyUndoBuffer() {
    control_->EmptyUndoBuffer();
}
int WxEditorControl::DocLineEnd(int line) {
    // The position is before the line-end characters, so it differs from the start of the next
    // line.
    return control_->GetLineEndPosition(line);
}
int WxEditorControl::DocFoldLevel(int line) {
    // The raw value joins the level number with flag bits, so levels are to be compared only after
    // masking.
    return control_->GetFoldLevel(line);
}
void WxEditorControl::DocToggleFold(int line) {
    control_->ToggleFold(line);
}

int WxEditorControl::ViewFirstVisibleLine() {
    // This counts displayed lines, which differ from document lines once something above is folded
    // or wrapped; ViewGotoLine takes a document line.
    return control_->GetFirstVisibleLine();
}
int WxEditorControl::ViewLinesOnScreen() {
    return control_->LinesOnScreen();
}
void WxEditorControl::ViewSetFirstVisibleLine(int line) {
    control_->SetFirstVisibleLine(line);
}
void WxEditorControl::ViewGotoLine(int line) {
    control_->GotoLine(line);
}
void WxEditorControl::ViewSetMarginWidth(int margin, int pixels) {
    control_->SetMarginWidth(margin, pixels);
}

int WxEditorControl::ViewTextWidth(int style, std::string_view text) {
    // The width is in pixels, the unit ViewSetMarginWidth takes.
    return control_->TextWidth(style, Utf8ToWx(text));
}

// Searches through the control's target and then puts the target back, so a replace in progress is
// not disturbed. A start after the end searches backwards. matchStart and matchEnd are written
// only when a match is found.
bool WxEditorControl::SearchFind(unsigned flags, int start, int end, std::string_view utf8, int& matchStart,
                                 int& matchEnd) {
    if (utf8.empty())
        return false;
    // A find leaves the target and the target's flags as they were.
    wxStyledTextCtrl* c = control_.get();
    const int oldStart = c->GetTargetStart();
    const int oldEnd = c->GetTargetEnd();
    const int oldFlags = c->GetSearchFlags();
    c->SetTargetRange(start, end);
    const int found = TargetSearch(flags, utf8);
    if (found >= 0) {
        // A successful search moves the target onto the match; it has to be read before the old
        // target is restored below.
        matchStart = c->GetTargetStart();
        matchEnd = c->GetTargetEnd();
    }
    c->SetTargetRange(oldStart, oldEnd);
    c->SetSearchFlags(oldFlags);
    return found >= 0;
}

void WxEditorControl::TargetSet(int start, int end) {
    control_->SetTargetRange(start, end);
}
void WxEditorControl::TargetFromSelection() {
    control_->TargetFromSelection();
}

// Gives the start of the match, or a negative value when there is none. On a match the target
// becomes the matched text, ready for TargetReplace. The flags stay set in the control, which is
// why SearchFind saves them.
int WxEditorControl::TargetSearch(unsigned flags, std::string_view utf8) {
    control_->SetSearchFlags(static_cast<int>(flags));
    return static_cast<int>(
        control_->SendMsg(MessageSearchInTarget, utf8.size(), reinterpret_cast<wxIntPtr>(Data(utf8))));
}

int WxEditorControl::TargetEnd() {
    return control_->GetTargetEnd();
}

// With a regular expression, references such as \1 are filled from the last search, so
// TargetSearch must come just before. Afterwards the target covers the new text, and TargetEnd
// tells where to search on.
int WxEditorControl::TargetReplace(std::string_view utf8, bool regularExpression) {
    const int length = static_cast<int>(utf8.size());
    return regularExpression ? control_->ReplaceTargetRERaw(Data(utf8), length)
                             : control_->ReplaceTargetRaw(Data(utf8), length);
}

void WxEditorControl::MarkerDefineSymbol(int marker, int symbol, std::uint32_t fore, std::uint32_t back) {
    control_->MarkerDefine(marker, symbol, ToColour(fore), ToColour(back));
}

void WxEditorControl::MarkerDefinePixmap(int marker, const XpmImageText& image) {
    // The pointers refer to text owned elsewhere; the array and that text must last until the call
    // returns.
    const std::vector<const char*> lines = image.LinePointers();
    control_->MarkerDefinePixmap(marker, lines.data());
}

int WxEditorControl::MarkerAddRaw(int line, int marker) {
    // The result is a handle, not a line: MarkerLineFromHandle finds the marker's line again after
    // edits have moved it. It is -1 on failure.
    return control_->MarkerAdd(line, marker);
}
void WxEditorControl::MarkerDeleteRaw(int line, int marker) {
    control_->MarkerDelete(line, marker);
}
void WxEditorControl::MarkerDeleteAllRaw(int marker) {
    control_->MarkerDeleteAll(marker);
}
int WxEditorControl::MarkerNextRaw(int line, unsigned mask) {
    // Bit n of the mask stands for marker n, so 8 looks for marker 3. The given line is searched
    // too, so a caller looking for the next one starts at line + 1; -1 means none.
    return control_->MarkerNext(line, static_cast<int>(mask));
}
int WxEditorControl::MarkerPreviousRaw(int line, unsigned mask) {
    return control_->MarkerPrevious(line, static_cast<int>(mask));
}
int WxEditorControl::MarkerLineFromHandle(int handle) {
    return control_->MarkerLineFromHandle(handle);
}

void WxEditorControl::IndicatorClear(int indicator, int start, int length) {
    // The range calls act on the control's current indicator, so it must be chosen first, here and
    // in IndicatorFill. The range is a start and a length: 10 and 5 cover positions 10 to 14.
    control_->SetIndicatorCurrent(indicator);
    control_->IndicatorClearRange(start, length);
}

void WxEditorControl::IndicatorFill(int indicator, int start, int length) {
    control_->SetIndicatorCurrent(indicator);
    control_->IndicatorFillRange(start, length);
}

int WxEditorControl::BraceMatchRaw(int position) {
    // Gives -1 when the brace has no partner.
    return control_->BraceMatch(position);
}
void WxEditorControl::BraceHighlightRaw(int first, int second) {
    control_->BraceHighlight(first, second);
}
void WxEditorControl::BraceBadLightRaw(int position) {
    control_->BraceBadLight(position);
}

void WxEditorControl::SetProperty(const std::string& key, const std::string& value) {
    control_->SetProperty(key, value);
}

} // namespace qor
