/*
 * Builds the editor's compound operations from the control primitives that a derived class
 * supplies. Callers exchange file or single-byte text, while the control holds UTF-8 with LF ends,
 * so text is converted on its way in and out. LoadFile records the file's format and how columns
 * are counted; saving and the column methods depend on both later. Keyed markers live twice, in
 * the control and in markers_, joined by the control's handle. Searches share searchFlags_, except
 * the word highlight, which uses its own flag.
 */
#include "shell/editor/EditorControlCore.h"

#include "common/SequentialFiles.h"
#include "shell/editor/EditorControlFile.h"
#include "shell/editor/EditorControlXpm.h"
#include "shell/editor/EditorLexerChoice.h"
#include "shell/editor/EditorTextCodec.h"

#include <algorithm>
#include <new>

namespace qor {
namespace {

// Red goes in the lowest byte: Rgb(0xFF, 0x80, 0x00) gives 0x0080FF.
constexpr std::uint32_t Rgb(unsigned red, unsigned green, unsigned blue) {
    return red | (green << 8) | (blue << 16);
}

constexpr std::uint32_t Black = Rgb(0, 0, 0);
constexpr std::uint32_t White = Rgb(0xFF, 0xFF, 0xFF);

bool IsBrace(int c) {
    return c != 0 && std::string_view("()[]{}<>").find(static_cast<char>(c)) != std::string_view::npos;
}

// Marker numbers are bit positions in a 32-bit line mask. MarkerBit must not be called with a
// number that fails this test, since the shift would be undefined.
bool ValidMarker(int marker) {
    return marker >= 0 && marker < 32;
}

unsigned MarkerBit(int marker) {
    return 1u << static_cast<unsigned>(marker);
}

} // namespace

void EditorControlCore::DefineSystemMarkers() {
    using namespace EditorMarkerSymbol;
    // The order matters: entry i is assigned to marker FolderEnd + i, so the seven fold markers
    // must have consecutive numbers in this sequence.
    const int foldSymbols[] = {BoxPlusConnected, BoxMinusConnected, TCorner, LCorner, VLine, BoxPlus, BoxMinus};
    for (int i = 0; i < 7; ++i)
        MarkerDefineSymbol(EditorMarker::FolderEnd + i, foldSymbols[i], White, Black);

    struct Definition {
        int marker;
        int symbol;
        std::uint32_t back;
    };
    const Definition definitions[] = {
        {EditorMarker::KyvBreakpoint, Circle, Rgb(0xFF, 0x00, 0x00)},
        {EditorMarker::WyxBreakpointSelected, SmallRect, Rgb(0xFF, 0x00, 0xFF)},
        {EditorMarker::WyxBreakpointOther, SmallRect, Rgb(0xC4, 0xC4, 0xC4)},
        {EditorMarker::ExecutionLine, ShortArrow, Rgb(0xFF, 0xFF, 0x00)},
        {EditorMarker::WyxHaltedSelected, ShortArrow, Rgb(0x00, 0xFF, 0xFF)},
        {EditorMarker::WyxHaltedOther, ShortArrow, Rgb(0x80, 0xC4, 0xC4)},
        {EditorMarker::DebugPosition, Arrow, Rgb(0x00, 0xFF, 0x00)},
        {EditorMarker::ListingExecutionLine, ShortArrow, Rgb(0xFF, 0x80, 0x00)},
        {EditorMarker::LocatedLine, ShortArrow, Rgb(0x00, 0xFF, 0x00)},
    };
    for (const Definition& d : definitions)
        MarkerDefineSymbol(d.marker, d.symbol, Black, d.back);

    XpmImageText image = MakeTagImage(false);
    MarkerDefinePixmap(EditorMarker::TagA, image);
    image = MakeTagImage(true);
    MarkerDefinePixmap(EditorMarker::TagB, image);
}

bool EditorControlCore::GetTextString(std::string& bytes) {
    const int length = DocLength();
    if (length < 0 || length >= 0x7FFFFFFF)
        return false;
    // Running out of memory on a huge text is reported as false. The conversion finishes before
    // the assignment, so the caller's string is then unchanged.
    try {
        bytes = EditorTextToBytes(DocRange(0, length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool EditorControlCore::GetTextRange(std::string& bytes, int start, int end) {
    bytes = EditorTextToBytes(DocRange(start, end));
    return true;
}

std::string EditorControlCore::GetSelectedText() {
    const int start = GetSelectionStart();
    const int end = GetSelectionEnd();
    if (end <= start)
        return {};
    return EditorTextToBytes(DocRange(start, end));
}

void EditorControlCore::SetText(std::string_view bytes) {
    // The incoming text is single bytes, so columns must count characters from now on, even if the
    // file loaded before was UTF-8. The file format itself stays as it was.
    utf8Columns_ = false;
    DocSetText(BytesToEditorText(bytes));
    GotoPosition(0);
    SetFocus();
}

// An empty path succeeds without touching the editor. A partial read still shows the text obtained
// and sets its format, but returns false.
bool EditorControlCore::LoadFile(const std::string& path) {
    if (path.empty())
        return true;
    SetLexerForFile(path);
    std::string text;
    EditorFileFormat format;
    const EditorFileRead read = ReadEditorFile(path, text, &format);
    if (read == EditorFileRead::NotOpened)
        return false;
    format_ = format;
    utf8Columns_ = format.encoding == EditorEncoding::Utf8 || format.encoding == EditorEncoding::Utf8Bom;
    // An empty file empties the editor too: a reload must not keep the old text.
    DocSetText(text);
    SetFocus();
    // These follow DocSetText so that the loaded text counts as unmodified and undo cannot bring
    // back the previous document.
    DocSetSavePoint();
    DocEmptyUndoBuffer();
    GotoPosition(0);
    return read == EditorFileRead::Complete;
}

bool EditorControlCore::SaveFile(const std::string& path) {
    std::string bytes;
    // The whole file is encoded before anything is written, and the save point moves only after
    // the replacement succeeds, so a failed save leaves the text marked as it was.
    if (!GetFileBytes(bytes) || !ReplaceFileContents(path, bytes))
        return false;
    DocSetSavePoint();
    return true;
}

bool EditorControlCore::GetFileBytes(std::string& bytes) {
    const int length = DocLength();
    if (length < 0 || length >= 0x7FFFFFFF)
        return false;
    try {
        // Line ends are put in while the text is still UTF-8; the encoding step then converts the
        // CR characters along with the rest.
        return EncodeEditorFile(EditorTextToFile(DocRange(0, length), format_.ends), format_.encoding, bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool EditorControlCore::FileEncodingHoldsText() {
    // Only the eight-bit encoding is checked for loss: the conversion counts the characters that
    // have no single-byte form, and one is enough to return false.
    if (format_.encoding != EditorEncoding::EightBit)
        return true;
    std::size_t unmapped = 0;
    EditorTextToBytes(DocRange(0, DocLength()), &unmapped);
    return unmapped == 0;
}

bool EditorControlCore::SetLexerForFile(const std::string& path) {
    lexerRow_ = ChooseEditorLexer(path);
    // A path with no matching row still resets the lexer, so the styling of the previous file does
    // not remain; false tells the caller so.
    if (!lexerRow_) {
        SetLexer(EditorLexerNone);
        return false;
    }
    SetLexer(lexerRow_->lexer);
    static const char* const properties[][2] = {
        {"fold", "1"},
        {"fold.comment", "1"},
        {"fold.at.else", "1"},
        {"fold.flags", "1"},
        {"fold.preprocessor", "1"},
        {"fold.fore", "#000000"},
        {"fold.back", "#808080"},
        {"fold.highlight", "1"},
        {"fold.highlight.colour", "#00C0C0"},
        {"lexer.cpp.track.preprocessor", "0"},
    };
    for (const auto& property : properties)
        SetProperty(property[0], property[1]);
    return true;
}

std::string_view EditorControlCore::GetLanguageName() const {
    return EditorLanguageName(lexerRow_);
}

// Returns the number of digits in the line total plus one, not the total: 250 lines shrink to 25
// and then 2, giving 3 digits and a result of 4.
int EditorControlCore::GetLineCount() {
    int lines = GetLineTotal();
    int digits = 1;
    while (lines >= 10) {
        lines /= 10;
        ++digits;
    }
    return 1 + digits;
}

// The width is that of five digits whatever the document's length, so the margin does not change
// as lines are added.
int EditorControlCore::GetTextWidth() {
    return 5 * ViewTextWidth(EditorStyle::LineNumber, "9");
}

void EditorControlCore::SetLineNumberMarginWidth(bool show) {
    if (show == lineNumbersShown_)
        return;
    ViewSetMarginWidth(0, show ? GetTextWidth() + 4 : 0);
    lineNumbersShown_ = show;
}

void EditorControlCore::SetMarkerMarginWidth(bool show) {
    markerMarginShown_ = show;
    ViewSetMarginWidth(1, show ? 16 : 0);
}

void EditorControlCore::SetFoldMarginWidth(bool show) {
    foldMarginShown_ = show;
    ViewSetMarginWidth(2, show ? 16 : 0);
}

int EditorControlCore::GetCurrentFoldLevel() {
    // The low twelve bits hold the level, counted from 1024, and the mask drops the flags above
    // them: a level of 1026 gives depth 2.
    return (DocFoldLevel(GetCurrentLine()) & 0xFFF) - 1024;
}

void EditorControlCore::ToggleFoldAt(int margin, int position) {
    if (margin == 2)
        DocToggleFold(LineFromPosition(position));
}

int EditorControlCore::GetCurrentLine() {
    return LineFromPosition(GetCurrentPosition());
}

void EditorControlCore::GotoLine(int line1) {
    ViewGotoLine(line1 - 1);
}

void EditorControlCore::ShowLineCentered(int line) {
    const long long first = ViewFirstVisibleLine();
    const long long onScreen = ViewLinesOnScreen();
    if (line < first || line >= first + onScreen)
        ViewSetFirstVisibleLine(static_cast<int>(std::max<long long>(0, line - onScreen / 2)));
    ViewGotoLine(line);
}

int EditorControlCore::ByteColumnFromPosition(int position) {
    const int line = LineFromPosition(position);
    const int start = PositionFromLine(line);
    if (position <= start)
        return 0;
    const int end = DocLineEnd(line);
    if (utf8Columns_)
        return std::min(position, end) - start;
    // Control positions count UTF-8 bytes, but here a column is one byte per character. An
    // accented letter of two UTF-8 bytes at the line start therefore moves the position by 2 and
    // the column by 1.
    const std::string text = DocRange(start, end);
    return static_cast<int>(ByteColumnFromEditorOffset(text, static_cast<std::size_t>(position - start)));
}

int EditorControlCore::PositionFromByteColumn(int line, int column) {
    const int start = PositionFromLine(line);
    if (column <= 0)
        return start;
    const int end = DocLineEnd(line);
    // Columns past the text stop at the line end: on a line from 50 to 58, column 3 gives 53 and
    // column 20 gives 58.
    if (utf8Columns_)
        return column < end - start ? start + column : end;
    const std::string text = DocRange(start, end);
    return start + static_cast<int>(EditorOffsetFromByteColumn(text, static_cast<std::size_t>(column)));
}

std::string EditorControlCore::GetLine(int line) {
    if (line < 0 || line >= GetLineTotal())
        return {};
    // The range reaches the start of the next line, so the line feed is included and LineLength
    // counts it. The last line has no successor and ends with the document.
    const int next = line + 1 < GetLineTotal() ? PositionFromLine(line + 1) : DocLength();
    return EditorTextToBytes(DocRange(PositionFromLine(line), next));
}

int EditorControlCore::LineLength(int line) {
    return static_cast<int>(GetLine(line).size());
}

void EditorControlCore::MarkerAdd(int line1) {
    // Bookmark methods with a line1 parameter count from 1 and the control counts from 0, hence
    // the subtraction.
    MarkerAddRaw(line1 - 1, EditorMarker::Bookmark);
}

void EditorControlCore::MarkerDelete(int line1) {
    if (MarkerGet(line1))
        MarkerDeleteRaw(line1 - 1, EditorMarker::Bookmark);
}

bool EditorControlCore::MarkerGet(int line1) {
    // The mask 1u is marker 0. This test and the two bookmark jumps agree with MarkerAdd only
    // while EditorMarker::Bookmark is 0.
    return (MarkersOnLine(line1 - 1) & 1u) != 0;
}

// Called with -1 the search starts on the line after the caret, so that a bookmark on the
// caret line does not hold the caret; the previous one likewise starts on the line before.
bool EditorControlCore::GotoNextMarker(int line) {
    if (line == -1)
        line = GetCurrentLine() + 1;
    const int found = MarkerNextRaw(line, 1u);
    if (found < 0)
        return false;
    ViewGotoLine(found);
    return true;
}

bool EditorControlCore::GotoPreviousMarker(int line) {
    if (line == -1)
        line = GetCurrentLine() - 1;
    // With the caret on the first line the default start becomes -1, which means there is nothing
    // before it to search.
    if (line < 0)
        return false;
    const int found = MarkerPreviousRaw(line, 1u);
    if (found < 0)
        return false;
    ViewGotoLine(found);
    return true;
}

void EditorControlCore::SetSingleMarker(int marker, int line) {
    if (!ValidMarker(marker))
        return;
    // Clearing first keeps the marker on one line at most. A negative line stops there, which is
    // how a caller removes the marker.
    MarkerDeleteAllRaw(marker);
    if (line >= 0) {
        MarkerAddRaw(line, marker);
        ShowLineCentered(line);
    }
}

void EditorControlCore::AddMarker(int line, int key, int marker) {
    if (!ValidMarker(marker))
        return;
    // A marker already on the line is not added again; its matching record just takes the new key.
    if (MarkersOnLine(line) & MarkerBit(marker)) {
        for (MarkerRecord& record : markers_) {
            if (record.marker == marker && record.line == line)
                record.key = key;
        }
        return;
    }
    const int handle = MarkerAddRaw(line, marker);
    if (handle >= 0)
        markers_.push_back({marker, key, handle, line});
}

int EditorControlCore::FindMarkerLine(int key, int marker) {
    for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
        if (it->marker != marker || it->key != key)
            continue;
        const int line = MarkerLineFromHandle(it->handle);
        if (line >= 0 && line != it->line)
            it->line = line;
        return line;
    }
    return -1;
}

void EditorControlCore::DeleteMarker(int line, int marker) {
    if (!ValidMarker(marker))
        return;
    if (line < 0) {
        MarkerDeleteAll(marker);
        return;
    }
    // Each round takes one instance of the marker off the line; the bound only guards against a
    // control that would not.
    for (std::size_t round = 0; round <= markers_.size() + 1024 && (MarkersOnLine(line) & MarkerBit(marker)); ++round) {
        for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
            // The record is looked up before the marker is deleted, because its handle must still
            // resolve to a line.
            if (it->marker == marker && MarkerLineFromHandle(it->handle) == line) {
                // Converts the reverse iterator to a forward one for the same element, as erase
                // requires. The loop must end here because the erase invalidates it.
                markers_.erase(std::next(it).base());
                break;
            }
        }
        MarkerDeleteRaw(line, marker);
    }
}

void EditorControlCore::MarkerDeleteAll(int marker) {
    if (!ValidMarker(marker))
        return;
    // Records and markers go together, so that no record is left holding the handle of a deleted
    // marker.
    std::erase_if(markers_, [marker](const MarkerRecord& record) { return record.marker == marker; });
    MarkerDeleteAllRaw(marker);
}

bool EditorControlCore::FindForward(std::string_view text) {
    if (text.empty())
        return false;
    int start = 0, end = 0;
    if (!SearchFind(searchFlags_, GetCurrentPosition(), DocLength(), BytesToEditorText(text), start, end))
        return false;
    SetFocus();
    GotoPosition(start);
    SetSelection(start, end);
    return true;
}

bool EditorControlCore::FindBackward(std::string_view text) {
    if (text.empty())
        return false;
    // Starting at the selection's start keeps the current match from being found again. With 20 to
    // 25 selected, the search covers 0 to 20, and the end below the start makes it run backwards.
    int from = GetSelectionStart();
    if (from < 0)
        from = GetCurrentPosition();
    int start = 0, end = 0;
    if (!SearchFind(searchFlags_, from, 0, BytesToEditorText(text), start, end))
        return false;
    SetFocus();
    GotoPosition(start);
    SetSelection(start, end);
    return true;
}

void EditorControlCore::ReplaceSelection(std::string_view replacement) {
    TargetFromSelection();
    TargetReplace(BytesToEditorText(replacement), (searchFlags_ & EditorSearch::RegularExpression) != 0);
}

int EditorControlCore::ReplaceInRange(std::string_view search, std::string_view replacement, int start, int& end) {
    const bool regularExpression = (searchFlags_ & EditorSearch::RegularExpression) != 0;
    int count = 0;
    // Every round consumes at least one character of the original text.
    const long long rounds = static_cast<long long>(DocLength()) + 2;
    for (long long round = 0; round < rounds && start <= end; ++round) {
        TargetSet(start, end);
        const int matchStart = TargetSearch(searchFlags_, search);
        if (matchStart < 0 || matchStart >= end)
            break;
        const int matchEnd = TargetEnd();
        const int inserted = TargetReplace(replacement, regularExpression);
        // The range moves with the text, whatever the control does with its selection.
        end += inserted - (matchEnd - matchStart);
        ++count;
        start = matchStart + inserted;
        if (matchEnd == matchStart) {
            // An empty match (such as "^"): step over one character so the search moves on.
            if (start >= end)
                break;
            ++start;
            // Bytes of the form 10xxxxxx continue a UTF-8 character. Skipping them keeps the next
            // search from starting inside one.
            while (start < end && (DocCharAt(start) & 0xC0) == 0x80)
                ++start;
        }
    }
    return count;
}

int EditorControlCore::ReplaceAll(std::string_view search, std::string_view replacement, bool onlyInSelection) {
    if (search.empty())
        return 0;
    const std::string searchText = BytesToEditorText(search);
    const std::string replacementText = BytesToEditorText(replacement);
    if (!onlyInSelection) {
        int end = DocLength();
        return ReplaceInRange(searchText, replacementText, 0, end);
    }
    const int start = GetSelectionStart();
    int end = GetSelectionEnd();
    const int count = ReplaceInRange(searchText, replacementText, start, end);
    // The replacements may have changed the length, so the selection is set again with the end
    // that ReplaceInRange moved.
    if (count > 0)
        SetSelection(start, end);
    return count;
}

void EditorControlCore::HighlightWord(std::string_view text) {
    if (text.empty())
        return;
    const std::string word = BytesToEditorText(text);
    const int length = DocLength();
    IndicatorClear(EditorWordIndicator, 0, length);
    TargetSet(0, length);
    for (int round = 0; round <= length; ++round) {
        const int match = TargetSearch(EditorSearch::WholeWord, word);
        if (match < 0)
            break;
        // Counting a match as at least one byte long makes the target advance each round, even if
        // the control reports an empty one.
        const int matchEnd = std::max(TargetEnd(), match + 1);
        IndicatorFill(EditorWordIndicator, match, matchEnd - match);
        if (matchEnd >= length)
            break;
        TargetSet(matchEnd, length);
    }
}

void EditorControlCore::ClearWordHighlight() {
    IndicatorClear(EditorWordIndicator, 0, DocLength());
}

void EditorControlCore::MatchBraces() {
    const int caret = GetCurrentPosition();
    int position = -1;
    // The brace before the caret takes precedence over the one after it: in "(a)(" with the caret
    // at 3, the closing brace at 2 is used.
    if (caret > 0 && IsBrace(DocCharAt(caret - 1)))
        position = caret - 1;
    else if (IsBrace(DocCharAt(caret)))
        position = caret;
    if (position < 0) {
        // Passing -1 for both positions removes the highlight left by an earlier caret position.
        BraceHighlightRaw(-1, -1);
        return;
    }
    const int match = BraceMatchRaw(position);
    if (match >= 0)
        BraceHighlightRaw(position, match);
    else
        BraceBadLightRaw(position);
}

} // namespace qor
