/*
 * Holds a document in memory and edits it the way an editor control would, so callers can be
 * driven without a window. Typing, pasting, completion, target replacement and setting the text
 * all go through Edit, which saves an undo snapshot, replaces the bytes, shifts everything tied to
 * positions or lines, and then tells the listener. Undo and Redo swap whole snapshots through
 * Restore instead. Positions are byte offsets into UTF-8 text, and line numbers are worked out
 * afresh from that text by LineStarts. Styles, margins, tips and sent messages are mostly just
 * recorded for later reading.
 */
#include "tests/shell/support/FakeEditorControl.h"

#include "shell/editor/EditorControlXpm.h"
#include "shell/editor/EditorTextCodec.h"

namespace qor {
namespace {

// Bytes from 0x80 up count as word characters, so a multi-byte UTF-8 character is never split by a
// word boundary.
bool IsWordByte(unsigned char c) {
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

EditorNotification Notification(int code) {
    EditorNotification n;
    n.code = code;
    return n;
}

// The runs that word movement stops between. LineEnd is separate from Space so that a run of
// blanks does not carry on into the next line.
enum class CharClass { Space, LineEnd, Word, Punctuation };

CharClass ClassOf(unsigned char c) {
    if (c == '\n' || c == '\r')
        return CharClass::LineEnd;
    if (c == ' ' || c == '\t')
        return CharClass::Space;
    return IsWordByte(c) ? CharClass::Word : CharClass::Punctuation;
}

// Folds A to Z only. Bytes of multi-byte characters come back unchanged, so a search that ignores
// case still tells accented capitals from their small letters.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where a position lands after [start, start + removed) was replaced by `inserted` bytes, as
// the real control moves its caret and selection: a position inside the removed text goes to
// its start, one at the start of an insertion stays in front of it.
int MovedPosition(int position, int start, int removed, int inserted) {
    // With start 4, removed 3 and inserted 5, position 10 becomes 12, while 6 and 7 both become 4.
    // The end of the replaced range thus lands before the new text, so callers that want the caret
    // after it must move it themselves.
    if (position > start + removed)
        return position - removed + inserted;
    if (position > start)
        return start;
    return position;
}

} // namespace

// The body runs once the marker maps exist and virtual calls already reach this class's overrides,
// so markers defined from here can be recorded.
FakeEditorControl::FakeEditorControl() {
    DefineSystemMarkers();
}

// Leaves text, selection and placed markers alone. The mask omits InsertCheck, so Edit asks the
// listener about insertions only after SetModEventMask has added that bit.
void FakeEditorControl::Init() {
    // As the real control's set-up: only insertions and deletions are reported.
    modEventMask_ = EditorModification::InsertText | EditorModification::DeleteText;
    SetMarginSensitive(2, true);
    MarkerDefineSymbol(EditorMarker::Bookmark, EditorMarkerSymbol::Circle, 0, 0xFFFFFF);
}

void FakeEditorControl::SetKeywords(int list, std::string_view words) {
    keywords_[list] = std::string(words);
}

// This and the other style setters write through the map's operator[], so the first one to touch a
// style creates its record with the StyleRecord defaults and the remaining fields keep them.
void FakeEditorControl::SetFontName(int style, const std::string& face) {
    styles_[style].face = face;
}
void FakeEditorControl::SetFontSize(int style, int points) {
    styles_[style].points = points;
}
void FakeEditorControl::SetForeground(int style, std::uint32_t colour) {
    styles_[style].fore = colour;
}
void FakeEditorControl::SetBackground(int style, std::uint32_t colour) {
    styles_[style].back = colour;
}
void FakeEditorControl::SetBold(int style, bool on) {
    styles_[style].bold = on;
}
void FakeEditorControl::SetItalic(int style, bool on) {
    styles_[style].italic = on;
}
void FakeEditorControl::SetUnderline(int style, bool on) {
    styles_[style].underline = on;
}
void FakeEditorControl::SetHotspot(int style, bool on) {
    styles_[style].hotspot = on;
}

// Looks up with find rather than operator[], so asking about a style that was never set returns
// the defaults without adding a record.
FakeEditorControl::StyleRecord FakeEditorControl::Style(int style) const {
    const auto it = styles_.find(style);
    return it == styles_.end() ? StyleRecord{} : it->second;
}

void FakeEditorControl::SetMarginSensitive(int margin, bool on) {
    if (margin < 0 || margin >= 5)
        return;
    // One bit per margin: margin 2 is bit value 4. Margins outside 0 to 4 were turned away above,
    // which also keeps the shift in range.
    const unsigned bit = 1u << static_cast<unsigned>(margin);
    sensitiveMargins_ = on ? (sensitiveMargins_ | bit) : (sensitiveMargins_ & ~bit);
}

bool FakeEditorControl::MarginSensitive(int margin) const {
    return margin >= 0 && margin < 5 && (sensitiveMargins_ & (1u << static_cast<unsigned>(margin)));
}

void FakeEditorControl::Cut() {
    // Copy has to run first, because Clear removes the text it reads.
    Copy();
    Clear();
}

void FakeEditorControl::Copy() {
    // An empty selection leaves the earlier clipboard content in place.
    if (GetSelectionEnd() > GetSelectionStart())
        clipboard_ = DocRange(GetSelectionStart(), GetSelectionEnd());
}

void FakeEditorControl::Paste() {
    if (!CanPaste())
        return;
    const std::string text = clipboard_;
    const int start = GetSelectionStart();
    // Edit leaves the caret in front of what it inserts, so the caret is placed after it here. The
    // length Edit returns is used rather than the clipboard's, since the listener may have changed
    // the insertion.
    GotoPosition(start + Edit(start, GetSelectionEnd(), text));
}

void FakeEditorControl::Clear() {
    const int start = GetSelectionStart();
    const int end = GetSelectionEnd();
    if (end > start)
        Edit(start, end, "");
    else if (start < DocLength())
        Edit(start, start + 1, "");
}

// The current state goes onto the redo stack before the older one is restored, which lets Redo do
// the same in the other direction. Read-only text can be neither undone nor redone.
void FakeEditorControl::Undo() {
    if (undo_.empty() || readOnly_)
        return;
    redo_.push_back({text_, anchor_, caret_});
    // Copied before pop_back, which destroys the element.
    const Snapshot snapshot = undo_.back();
    undo_.pop_back();
    Restore(snapshot);
}

void FakeEditorControl::Redo() {
    if (redo_.empty() || readOnly_)
        return;
    undo_.push_back({text_, anchor_, caret_});
    const Snapshot snapshot = redo_.back();
    redo_.pop_back();
    Restore(snapshot);
}

// Puts back text, anchor and caret without going through Edit: no Modified notice is sent and
// markers stay on their line numbers. Indicators are not part of a snapshot, so they are all
// cleared and resized to the restored text.
void FakeEditorControl::Restore(const Snapshot& snapshot) {
    text_ = snapshot.text;
    for (auto& [indicator, values] : indicators_)
        values.assign(text_.size(), false);
    anchor_ = Clamp(snapshot.anchor);
    caret_ = Clamp(snapshot.caret);
    if (atSavePoint_) {
        atSavePoint_ = false;
        Notify(Notification(EditorNotify::SavePointLeft));
    }
}

void FakeEditorControl::SelectAll() {
    SetSelection(0, DocLength());
}

// Counts characters, not bytes, with tab stops every 4 columns. For "a", a tab and "b" with the
// caret at the end, the column goes 1, 4, 5. UTF-8 continuation bytes (10xxxxxx) add nothing.
int FakeEditorControl::GetCurrentColumn() {
    const int start = PositionFromLine(LineFromPosition(caret_));
    int column = 0;
    for (int i = start; i < caret_; ++i) {
        const unsigned char c = static_cast<unsigned char>(text_[static_cast<std::size_t>(i)]);
        if (c == '\t')
            column = (column / 4 + 1) * 4;
        else if ((c & 0xC0) != 0x80)
            ++column;
    }
    return column;
}

// The anchor may lie after the caret; GetSelectionStart and GetSelectionEnd put the two in order.
void FakeEditorControl::SetSelection(int anchor, int caret) {
    anchor_ = Clamp(anchor);
    caret_ = Clamp(caret);
}

void FakeEditorControl::GotoPosition(int position) {
    anchor_ = caret_ = Clamp(position);
}

// The text length itself is a valid result, as the caret may stand behind the last byte. Code that
// reads a byte at a clamped position must therefore check the upper end first.
int FakeEditorControl::Clamp(int position) const {
    return std::clamp(position, 0, static_cast<int>(text_.size()));
}

// Scans the whole text on each call, so there is no line table to keep in step with edits. The
// list starts with 0, which gives empty text one line. A CR directly before an LF is skipped so
// that the pair makes one break: "a\r\nb\n" gives 0, 3, 5.
std::vector<int> FakeEditorControl::LineStarts() const {
    std::vector<int> starts{0};
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n')))
            starts.push_back(static_cast<int>(i + 1));
    }
    return starts;
}

int FakeEditorControl::GetLineTotal() {
    return static_cast<int>(LineStarts().size());
}

int FakeEditorControl::LineFromPosition(int position) {
    const std::vector<int> starts = LineStarts();
    const auto it = std::upper_bound(starts.begin(), starts.end(), Clamp(position));
    return static_cast<int>(it - starts.begin()) - 1;
}

// A negative line gives 0, but a line past the end gives -1, which callers must not use as a
// position unchecked.
int FakeEditorControl::PositionFromLine(int line) {
    const std::vector<int> starts = LineStarts();
    if (line < 0)
        return 0;
    if (static_cast<std::size_t>(line) >= starts.size())
        return -1;
    return starts[static_cast<std::size_t>(line)];
}

// Gives the position before the line break. In "a\r\nb" the next line starts at 3, so the end is
// first 2, the LF, and then 1, the CR. The last line and lines out of range give the document
// length.
int FakeEditorControl::DocLineEnd(int line) {
    const std::vector<int> starts = LineStarts();
    if (line < 0 || static_cast<std::size_t>(line) >= starts.size())
        return DocLength();
    if (static_cast<std::size_t>(line) + 1 == starts.size())
        return DocLength();
    int end = starts[static_cast<std::size_t>(line) + 1] - 1;
    if (end > 0 && text_[static_cast<std::size_t>(end)] == '\n' && text_[static_cast<std::size_t>(end) - 1] == '\r')
        --end;
    return end;
}

unsigned FakeEditorControl::MarkersOnLine(int line) {
    unsigned mask = 0;
    for (const Marker& m : markers_) {
        // The shift is valid because MarkerAddRaw accepts only markers 0 to 31.
        if (m.line == line)
            mask |= 1u << static_cast<unsigned>(m.marker);
    }
    return mask;
}

// Walks back over word characters only, or else over a run of whatever class precedes the
// position. In "foo  bar" at position 5 the first way stays at 5 and the second goes back over
// both blanks to 3. A line end directly before the position stops either way at once.
int FakeEditorControl::WordStartPosition(int position, bool onlyWordCharacters) {
    position = Clamp(position);
    const auto kind = [this](int at) {
        return ClassOf(static_cast<unsigned char>(text_[static_cast<std::size_t>(at)]));
    };
    if (onlyWordCharacters) {
        while (position > 0 && kind(position - 1) == CharClass::Word)
            --position;
        return position;
    }
    if (position == 0)
        return 0;
    const CharClass start = kind(position - 1);
    while (position > 0 && kind(position - 1) == start && start != CharClass::LineEnd)
        --position;
    return position;
}

// Mirror of WordStartPosition, judging by the byte at the position instead of the one before it.
// In "foo  bar" position 3 goes to 5 by class and stays at 3 for word characters only.
int FakeEditorControl::WordEndPosition(int position, bool onlyWordCharacters) {
    position = Clamp(position);
    const int length = DocLength();
    const auto kind = [this](int at) {
        return ClassOf(static_cast<unsigned char>(text_[static_cast<std::size_t>(at)]));
    };
    if (onlyWordCharacters) {
        while (position < length && kind(position) == CharClass::Word)
            ++position;
        return position;
    }
    if (position >= length)
        return length;
    const CharClass start = kind(position);
    while (position < length && kind(position) == start && start != CharClass::LineEnd)
        ++position;
    return position;
}

int FakeEditorControl::PositionFromPointClose(int x, int y) {
    const int margins = marginWidths_[0] + marginWidths_[1] + marginWidths_[2] + marginWidths_[3] + marginWidths_[4];
    if (x < margins || y < 0)
        return -1;
    const int line = firstVisible_ + y / 16;
    if (line >= GetLineTotal())
        return -1;
    const int start = PositionFromLine(line);
    const int position = start + static_cast<int>(EditorOffsetFromByteColumn(
                                     DocRange(start, DocLineEnd(line)), static_cast<std::size_t>((x - margins) / 8)));
    return position < DocLineEnd(line) ? position : -1;
}

int FakeEditorControl::PointXFromPosition(int position) {
    const int margins = marginWidths_[0] + marginWidths_[1] + marginWidths_[2] + marginWidths_[3] + marginWidths_[4];
    return margins + 8 * ByteColumnFromPosition(Clamp(position));
}

// Gives the top edge of the line; it is negative for a line scrolled off above.
int FakeEditorControl::PointYFromPosition(int position) {
    return 16 * (LineFromPosition(Clamp(position)) - firstVisible_);
}

void FakeEditorControl::DeleteBack() {
    const int start = GetSelectionStart();
    const int end = GetSelectionEnd();
    if (end > start) {
        Edit(start, end, "");
        return;
    }
    if (start == 0)
        return;
    // Steps back over continuation bytes to the lead byte, so a whole character goes. With a
    // two-byte character at 1 and 2 and the caret at 3, it moves from 2 to 1 and removes both
    // bytes.
    int from = start - 1;
    while (from > 0 && (static_cast<unsigned char>(text_[static_cast<std::size_t>(from)]) & 0xC0) == 0x80)
        --from;
    Edit(from, start, "");
}

// Takes effect only while Edit is waiting on its InsertCheck notice; at other times the call is
// ignored. Edit picks up the replacement from pendingInsertion_ once the listener returns.
void FakeEditorControl::ChangeInsertion(std::string_view bytes) {
    if (inInsertCheck_)
        pendingInsertion_ = BytesToEditorText(bytes);
}

void FakeEditorControl::AutoCShow(int lengthEntered, std::string_view items) {
    autoC_.active = true;
    autoC_.lengthEntered = lengthEntered;
    autoC_.items = std::string(items);
}

void FakeEditorControl::AutoCChoose(std::string_view item) {
    if (!autoC_.active)
        return;
    const int end = GetCurrentPosition();
    // The word typed so far is taken to be the lengthEntered bytes before the caret: with the
    // caret at 13 and 3 entered, bytes 10 to 13 are replaced.
    const int start = std::max(0, end - autoC_.lengthEntered);
    EditorNotification selection = Notification(EditorNotify::AutoCSelection);
    selection.position = start;
    selection.text = std::string(item);
    Notify(selection);
    // The listener may have called AutoCCancel during the selection notice; then neither the edit
    // nor the completed notice follows.
    if (!autoC_.active)
        return;
    // Closed before the edit, so a listener that hears of the text change already finds the list
    // inactive.
    autoC_.active = false;
    GotoPosition(start + Edit(start, end, BytesToEditorText(item)));
    EditorNotification completed = Notification(EditorNotify::AutoCCompleted);
    completed.position = start;
    completed.text = std::string(item);
    Notify(completed);
}

void FakeEditorControl::AutoCCancel() {
    if (!autoC_.active)
        return;
    autoC_.active = false;
    Notify(Notification(EditorNotify::AutoCCancelled));
}

// Style and text are kept together, so style 7 with "oops" reads back as "7:oops". Empty text
// removes the annotation.
void FakeEditorControl::AnnotationSetText(int line, std::string_view bytes, int style) {
    if (bytes.empty()) {
        annotations_.erase(line);
        return;
    }
    annotations_[line] = std::to_string(style) + ":" + std::string(bytes);
}

std::string FakeEditorControl::Annotation(int line) const {
    const auto it = annotations_.find(line);
    return it == annotations_.end() ? std::string() : it->second;
}

void FakeEditorControl::CallTipShow(int, std::string_view bytes) {
    callTip_ = std::string(bytes);
}

void FakeEditorControl::HoverTipShow(int x, int y, std::string_view bytes) {
    hoverTip_ = std::string(bytes);
    hoverTipPoint_ = {x, y};
    ++hoverTipShows_;
}

void FakeEditorControl::TypeText(std::string_view bytes) {
    TypeUtf8(BytesToEditorText(bytes));
}

// Goes byte by byte and reads the selection anew each time, so a listener that moves the caret or
// adds text on CharAdded affects where the next byte goes. Only the first byte replaces a
// selection.
void FakeEditorControl::TypeUtf8(std::string_view text) {
    for (char c : text) {
        const int start = GetSelectionStart();
        GotoPosition(start + Edit(start, GetSelectionEnd(), std::string_view(&c, 1)));
        // Continuation bytes raise no CharAdded, so a multi-byte character is announced once, with
        // its lead byte as the character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            EditorNotification added = Notification(EditorNotify::CharAdded);
            added.character = static_cast<unsigned char>(c);
            Notify(added);
        }
    }
}

void FakeEditorControl::SendNotification(const EditorNotification& notification) {
    Notify(notification);
}

void FakeEditorControl::Notify(const EditorNotification& notification) {
    if (listener_)
        listener_->OnEditorNotification(notification);
}

// A key that was never set reads the same as one set to an empty value.
std::string FakeEditorControl::Property(const std::string& key) const {
    const auto it = properties_.find(key);
    return it == properties_.end() ? std::string() : it->second;
}

std::string FakeEditorControl::Keywords(int list) const {
    const auto it = keywords_.find(list);
    return it == keywords_.end() ? std::string() : it->second;
}

int FakeEditorControl::MarginWidth(int margin) const {
    return margin >= 0 && margin < 5 ? marginWidths_[margin] : 0;
}

bool FakeEditorControl::IndicatorAt(int indicator, int position) const {
    const auto it = indicators_.find(indicator);
    return it != indicators_.end() && position >= 0 && static_cast<std::size_t>(position) < it->second.size() &&
           it->second[static_cast<std::size_t>(position)];
}

int FakeEditorControl::MarkerSymbol(int marker) const {
    const auto it = markerSymbols_.find(marker);
    return it == markerSymbols_.end() ? -1 : it->second;
}

const std::vector<std::string>& FakeEditorControl::MarkerPixmap(int marker) const {
    // The result is a reference, so the empty answer must outlive the call.
    static const std::vector<std::string> none;
    const auto it = markerPixmaps_.find(marker);
    return it == markerPixmaps_.end() ? none : it->second;
}

std::string FakeEditorControl::DocRange(int start, int end) {
    start = Clamp(start);
    end = Clamp(end);
    if (end <= start)
        return {};
    return text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

void FakeEditorControl::DocSetText(std::string_view utf8) {
    Edit(0, DocLength(), utf8);
}

int FakeEditorControl::DocCharAt(int position) {
    if (position < 0 || position >= DocLength())
        return 0;
    return static_cast<unsigned char>(text_[static_cast<std::size_t>(position)]);
}

// The notice goes out even if the document was already at its save point.
void FakeEditorControl::DocSetSavePoint() {
    atSavePoint_ = true;
    Notify(Notification(EditorNotify::SavePointReached));
}

void FakeEditorControl::DocEmptyUndoBuffer() {
    undo_.clear();
    redo_.clear();
}

void FakeEditorControl::ViewGotoLine(int line) {
    const int total = GetLineTotal();
    line = std::clamp(line, 0, total - 1);
    GotoPosition(PositionFromLine(line));
    if (line < firstVisible_ || line >= firstVisible_ + linesOnScreen_)
        firstVisible_ = std::max(0, line - linesOnScreen_ + 1);
}

void FakeEditorControl::ViewSetMarginWidth(int margin, int pixels) {
    // Counted before the range check, so calls for margins that do not exist count too.
    ++marginWidthCalls_;
    if (margin >= 0 && margin < 5)
        marginWidths_[margin] = pixels;
}

// Needs a non-empty search text, because the whole-word test reads its first and last byte;
// SearchFind turns an empty one away beforehand.
bool FakeEditorControl::MatchesAt(unsigned flags, std::size_t at, std::string_view utf8) const {
    if (at + utf8.size() > text_.size())
        return false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char a = text_[at + i];
        const char b = utf8[i];
        if ((flags & EditorSearch::MatchCase) ? a != b : FoldAscii(a) != FoldAscii(b))
            return false;
    }
    if (flags & EditorSearch::WholeWord) {
        const std::size_t end = at + utf8.size();
        // An edge fails only if there are word bytes on both sides of it. A search text that
        // begins with "(" may therefore follow a letter directly and still count as a whole word.
        if (at > 0 && IsWordByte(static_cast<unsigned char>(text_[at - 1])) &&
            IsWordByte(static_cast<unsigned char>(utf8.front())))
            return false;
        if (end < text_.size() && IsWordByte(static_cast<unsigned char>(text_[end])) &&
            IsWordByte(static_cast<unsigned char>(utf8.back())))
            return false;
    }
    return true;
}

// A start greater than the end means searching backwards. The match must lie wholly within the
// range either way, and matchStart and matchEnd are left untouched when nothing is found.
bool FakeEditorControl::SearchFind(unsigned flags, int start, int end, std::string_view utf8, int& matchStart,
                                   int& matchEnd) {
    if (utf8.empty() || (flags & EditorSearch::RegularExpression))
        return false;
    const int length = static_cast<int>(utf8.size());
    start = Clamp(start);
    end = Clamp(end);
    if (start <= end) {
        for (int at = start; at + length <= end; ++at) {
            if (MatchesAt(flags, static_cast<std::size_t>(at), utf8)) {
                matchStart = at;
                matchEnd = at + length;
                return true;
            }
        }
    } else {
        // The last place a match can still end at or before start. Searching "abcabc" for "abc"
        // from 6 back to 0 tries 3 first and finds the later one.
        for (int at = start - length; at >= end; --at) {
            if (MatchesAt(flags, static_cast<std::size_t>(at), utf8)) {
                matchStart = at;
                matchEnd = at + length;
                return true;
            }
        }
    }
    return false;
}

void FakeEditorControl::TargetSet(int start, int end) {
    targetStart_ = Clamp(start);
    targetEnd_ = Clamp(end);
}

void FakeEditorControl::TargetFromSelection() {
    TargetSet(GetSelectionStart(), GetSelectionEnd());
}

// Searches within the target and narrows it to the match, ready for TargetReplace. Without a match
// the target stays as it was.
int FakeEditorControl::TargetSearch(unsigned flags, std::string_view utf8) {
    int matchStart = 0, matchEnd = 0;
    if (!SearchFind(flags, targetStart_, targetEnd_, utf8, matchStart, matchEnd))
        return -1;
    targetStart_ = matchStart;
    targetEnd_ = matchEnd;
    return matchStart;
}

int FakeEditorControl::TargetReplace(std::string_view utf8, bool) {
    if (readOnly_)
        return 0;
    const int inserted = Edit(targetStart_, targetEnd_, utf8);
    // Edit has pulled the target's end back to its start, so it is set again to enclose the new
    // text. Replacing 4 to 7 with 5 bytes gives a target of 4 to 9.
    targetEnd_ = targetStart_ + inserted;
    return inserted;
}

void FakeEditorControl::MarkerDefineSymbol(int marker, int symbol, std::uint32_t, std::uint32_t) {
    markerSymbols_[marker] = symbol;
}

void FakeEditorControl::MarkerDefinePixmap(int marker, const XpmImageText& image) {
    // A pixmap marker is given a symbol number as well, so MarkerSymbol does not report it as
    // undefined.
    markerSymbols_[marker] = 25;
    markerPixmaps_[marker] = image.Lines();
}

// Handles count up and are not reused after deletion. The same marker may be added to a line
// twice, each time with its own handle.
int FakeEditorControl::MarkerAddRaw(int line, int marker) {
    if (line < 0 || line >= GetLineTotal() || marker < 0 || marker >= 32)
        return -1;
    markers_.push_back({nextHandle_, marker, line});
    return nextHandle_++;
}

// Removes one entry at most, the earliest added that fits; marker -1 fits any. The loop must end
// after the erase, which invalidates the iterator.
void FakeEditorControl::MarkerDeleteRaw(int line, int marker) {
    for (auto it = markers_.begin(); it != markers_.end(); ++it) {
        if (it->line == line && (marker == -1 || it->marker == marker)) {
            markers_.erase(it);
            return;
        }
    }
}

void FakeEditorControl::MarkerDeleteAllRaw(int marker) {
    std::erase_if(markers_, [marker](const Marker& m) { return marker == -1 || m.marker == marker; });
}

// The starting line itself is included, so a caller looking for the next marker after a line has
// to pass the line below it.
int FakeEditorControl::MarkerNextRaw(int line, unsigned mask) {
    const int total = GetLineTotal();
    for (int l = std::max(line, 0); l < total; ++l) {
        if (MarkersOnLine(l) & mask)
            return l;
    }
    return -1;
}

int FakeEditorControl::MarkerPreviousRaw(int line, unsigned mask) {
    for (int l = std::min(line, GetLineTotal() - 1); l >= 0; --l) {
        if (MarkersOnLine(l) & mask)
            return l;
    }
    return -1;
}

int FakeEditorControl::MarkerLineFromHandle(int handle) {
    for (const Marker& m : markers_) {
        if (m.handle == handle)
            return m.line;
    }
    return -1;
}

void FakeEditorControl::IndicatorClear(int indicator, int start, int length) {
    std::vector<bool>& values = indicators_[indicator];
    // A vector just created by operator[] is empty, so it is brought to one flag per text byte
    // before indexing.
    values.resize(text_.size(), false);
    for (int i = Clamp(start); i < Clamp(start + length); ++i)
        values[static_cast<std::size_t>(i)] = false;
}

void FakeEditorControl::IndicatorFill(int indicator, int start, int length) {
    std::vector<bool>& values = indicators_[indicator];
    values.resize(text_.size(), false);
    for (int i = Clamp(start); i < Clamp(start + length); ++i)
        values[static_cast<std::size_t>(i)] = true;
}

// Returns the position of the partner, or -1 if there is none or no brace stands at the position.
// Only braces of the same kind are counted, so other kinds in between are ignored.
int FakeEditorControl::BraceMatchRaw(int position) {
    static constexpr std::string_view Opening = "([{<";
    static constexpr std::string_view Closing = ")]}>";
    const char brace = static_cast<char>(DocCharAt(position));
    std::size_t kind = Opening.find(brace);
    const bool forward = kind != std::string_view::npos;
    if (!forward)
        kind = Closing.find(brace);
    if (kind == std::string_view::npos || brace == 0)
        return -1;
    const char open = Opening[kind];
    const char close = Closing[kind];
    int depth = 0;
    // Multiplying the count by the direction lets one loop serve both ways: the brace at the start
    // always raises depth to 1. In "(a(b))" from 0, depth runs 1, 1, 2, 2, 1, 0 and the match is
    // 5.
    const int step = forward ? 1 : -1;
    for (int i = position; i >= 0 && i < DocLength(); i += step) {
        const char c = text_[static_cast<std::size_t>(i)];
        if (c == open)
            depth += step;
        else if (c == close)
            depth -= step;
        if (depth == 0)
            return i;
    }
    return -1;
}

int FakeEditorControl::Edit(int start, int end, std::string_view utf8) {
    if (readOnly_)
        return 0;
    start = Clamp(start);
    // A range given backwards becomes a plain insertion at start.
    end = std::max(start, Clamp(end));
    std::string insertion(utf8);
    if (!insertion.empty() && (modEventMask_ & EditorModification::InsertCheck) && !inInsertCheck_) {
        // The listener may change what goes in, as with the real control.
        EditorNotification check = Notification(EditorNotify::Modified);
        check.position = start;
        check.length = static_cast<int>(insertion.size());
        check.modificationType = EditorModification::InsertCheck;
        check.text = EditorTextToBytes(insertion);
        // Preset to the original text, so a listener that does not call ChangeInsertion leaves the
        // insertion as it was.
        pendingInsertion_ = insertion;
        // Also keeps an edit made by the listener during the check from starting a check of its
        // own.
        inInsertCheck_ = true;
        Notify(check);
        inInsertCheck_ = false;
        insertion = pendingInsertion_;
    }
    utf8 = insertion;
    undo_.push_back({text_, anchor_, caret_});
    redo_.clear();

    // Both lines must be found before the text is replaced, since they refer to the old line
    // breaks.
    const int firstLine = LineFromPosition(start);
    const int lastLine = LineFromPosition(end);
    const int removed = end - start;
    const int inserted = static_cast<int>(utf8.size());
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(removed), utf8);
    const int linesNow = LineFromPosition(start + inserted);
    const int linesAdded = (linesNow - firstLine) - (lastLine - firstLine);

    // Markers of removed lines gather on the first line of the change, as in the real control.
    for (Marker& m : markers_) {
        if (m.line > firstLine && m.line <= lastLine)
            m.line = firstLine;
        else if (m.line > lastLine)
            m.line += linesAdded;
    }
    anchor_ = MovedPosition(anchor_, start, removed, inserted);
    caret_ = MovedPosition(caret_, start, removed, inserted);
    targetStart_ = MovedPosition(targetStart_, start, removed, inserted);
    targetEnd_ = MovedPosition(targetEnd_, start, removed, inserted);
    for (auto& [indicator, values] : indicators_) {
        // First brought to the old text length, so that the erase stays in range. The inserted
        // bytes then come in without the indicator, even in the middle of a marked stretch.
        values.resize(text_.size() - static_cast<std::size_t>(inserted) + static_cast<std::size_t>(removed), false);
        values.erase(values.begin() + start, values.begin() + end);
        values.insert(values.begin() + start, static_cast<std::size_t>(inserted), false);
    }

    // Notices come last, when text, markers, selection and indicators agree again. A listener
    // hearing of the deletion therefore already sees the inserted text.
    if (atSavePoint_ && (removed > 0 || inserted > 0)) {
        atSavePoint_ = false;
        Notify(Notification(EditorNotify::SavePointLeft));
    }
    if (removed > 0) {
        EditorNotification deleted = Notification(EditorNotify::Modified);
        deleted.position = start;
        deleted.length = removed;
        deleted.modificationType = EditorModification::DeleteText;
        deleted.linesAdded = -(lastLine - firstLine);
        Notify(deleted);
    }
    if (inserted > 0) {
        EditorNotification insertedText = Notification(EditorNotify::Modified);
        insertedText.position = start;
        insertedText.length = inserted;
        insertedText.modificationType = EditorModification::InsertText;
        insertedText.linesAdded = linesNow - firstLine;
        Notify(insertedText);
    }
    return inserted;
}

std::intptr_t FakeEditorControl::SendEditor(int message, std::uintptr_t wParam, std::intptr_t lParam) {
    sent_.push_back({message, wParam, lParam, std::nullopt});
    if (message == EditorMessage::EmptyUndoBuffer)
        DocEmptyUndoBuffer();
    return 0;
}

std::intptr_t FakeEditorControl::SendEditorText(int message, std::uintptr_t wParam, std::string_view bytes) {
    // The bytes are copied, as the view may not outlive the call. Having a text at all tells these
    // entries from those of SendEditor.
    sent_.push_back({message, wParam, 0, std::string(bytes)});
    if (message == EditorMessage::TextWidth)
        return ViewTextWidth(static_cast<int>(wParam), bytes);
    return 0;
}

} // namespace qor
