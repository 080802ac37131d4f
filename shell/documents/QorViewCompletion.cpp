// The source view's completion lists and call tips while the user types: which character opens,
// updates or closes which, the delayed list of timer 123, the links of a tip, and the hot spots
// on library names. The texts come from CallTipText and CompletionList; this is the state.
#include "shell/app/ProfileSettings.h"
#include "shell/documents/QorDoc.h"
#include "shell/documents/QorView.h"
#include "shell/documents/SourceViewCommandsIf.h"
#include "shell/editor/CompletionList.h"

#include "platform/TimerHost.h"

namespace qor {

namespace {

// A hot-spot word this long is no library name.
constexpr int MaxHotspotWord = 127;
// The list closes on ESC alone; "(" chooses the item and goes on typing the call.
constexpr const char* CompletionStops = "\x1B";
constexpr const char* CompletionFillUps = "(";
constexpr int CompletionRows = 20;

} // namespace

// The document's language decides which library entries fit. For a file that is neither C nor
// assembler source the result is empty, and typing help stays off, because OnCharAdded,
// ShowCompletionList and ShowCallTipFor each test it.
std::optional<TipSourceKind> CQorView::TipSource() const {
    if (Document().IsCSource())
        return TipSourceKind::C;
    if (Document().IsAssemblerSource())
        return TipSourceKind::Asm;
    return std::nullopt;
}

// Takes a pointer to member so that one helper serves every switch; without settings a switch
// counts as off.
bool CQorView::Switch(int32_t ProfileSettings::*setting) const {
    return context_.settings && context_.settings->*setting != 0;
}

void CQorView::StopCompletionTimer() {
    if (context_.timers)
        context_.timers->KillTimer(this, CompletionTimerId);
}

// The states are tried in order: tip shown, list open, neither. callTipNesting_ counts open
// parentheses: in "f(g(1))" the first "(" sets it to 1 and the second raises it to 2. The first
// ")" lowers it to 1, so the tip is worked out again for the outer call, and the last ")" brings
// it to 0 and closes the tip.
void CQorView::OnCharAdded(int character) {
    const std::optional<TipSourceKind> source = TipSource();
    IEditorControl& e = Editor();
    if (!source || e.GetSelectionStart() != e.GetSelectionEnd() || e.GetCurrentPosition() <= 0)
        return;
    const char c = char(character);
    if (e.CallTipActive()) {
        if (c == '(') {
            ++callTipNesting_;
            ShowCallTip();
        } else if (c == ')') {
            if (--callTipNesting_ <= 0)
                e.CallTipCancel();
            else
                ShowCallTip();
        } else {
            HighlightCallTipArgument();
        }
    } else if (e.AutoCActive()) {
        if (c == '(') {
            ++callTipNesting_;
            ShowCallTip();
        } else if (c == ')') {
            --callTipNesting_;
        } else if (IsIdentifierChar(c)) {
            // The word has grown, so the matches are looked up again at once, without the timer's
            // delay.
            StartCompletion();
        } else {
            e.AutoCCancel();
        }
    } else if (c == '(') {
        // With no tip and no list open the count starts afresh, whatever an earlier call left in
        // it.
        callTipNesting_ = 1;
        if (Switch(&ProfileSettings::autoCallTip))
            ShowCallTip();
    } else if (IsIdentifierChar(c) && Switch(&ProfileSettings::autoComplete) && context_.timers) {
        // Each character starts the wait again; the list opens once typing pauses.
        context_.timers->SetTimer(this, CompletionTimerId, CompletionDelayMs, [this] {
            // Stopped first, so that one pause in typing gives one lookup.
            StopCompletionTimer();
            StartCompletion();
        });
    }
}

// Completes the word at the caret, found by its byte column in the line. Without a word it returns
// false and leaves an open list alone.
bool CQorView::StartCompletion() {
    IEditorControl& e = Editor();
    const int line = e.GetCurrentLine();
    const std::string word = CompletionWord(e.GetLine(line), e.ByteColumnFromPosition(e.GetCurrentPosition()));
    if (word.empty())
        return false;
    ShowCompletionList(word);
    return true;
}

bool CQorView::ShowCompletionList(const std::string& prefix) {
    IEditorControl& e = Editor();
    const std::optional<TipSourceKind> source = TipSource();
    LibraryMatchList matches;
    std::string items;
    // Nothing to offer also closes a list opened for an earlier prefix.
    if (!source || !context_.libraryIndex ||
        !CompletionListFor(*context_.libraryIndex, prefix, *source, matches, items)) {
        e.AutoCCancel();
        return false;
    }
    // An open list with the same matches stays as it is. A closed one must be shown again even
    // when the matches are unchanged, hence the test of AutoCActive.
    if (e.AutoCActive() && !matches.Differs(lastCompletion_))
        return true;
    lastCompletion_.TakeFrom(matches);
    e.AutoCSetIgnoreCase(true);
    e.AutoCStops(CompletionStops);
    e.AutoCSetFillUps(CompletionFillUps);
    e.AutoCSetSeparator('\n');
    e.AutoCSetMaxHeight(CompletionRows);
    e.AutoCSetAutoHide(false);
    // The prefix length tells the control how many characters before the caret are already typed:
    // 3 for "mem".
    e.AutoCShow(int(prefix.size()), items);
    return true;
}

// Looks for the call around the caret and records its word and start column, which the argument
// highlight needs later. The word is cleared first, so a failed search leaves none behind.
void CQorView::ShowCallTip() {
    IEditorControl& e = Editor();
    const int line = e.GetCurrentLine();
    callTipWord_.clear();
    const std::optional<CallTipWord> word =
        FindCallTipWord(e.GetLine(line), e.ByteColumnFromPosition(e.GetCurrentPosition()));
    if (!word)
        return;
    callTipWordStart_ = word->start;
    callTipWord_ = word->word;
    callTipText_.clear();
    ShowCallTipFor(e.PositionFromByteColumn(line, word->end), false);
}

// A position of 0 or less keeps the previous anchor, which lets a clicked link replace the tip
// where it stands. The links are stored together with the text because OnCallTipClick looks them
// up by index.
void CQorView::ShowCallTipFor(int position, bool exactOnly) {
    if (position > 0)
        callTipAnchor_ = position;
    const std::optional<TipSourceKind> source = TipSource();
    if (!source || !context_.libraryIndex)
        return;
    const LibraryIndexNode* entry = FindCallTipEntry(*context_.libraryIndex, callTipWord_, exactOnly);
    if (!entry)
        return;
    CallTip tip = BuildCallTip(*context_.libraryIndex, *entry, *source);
    callTipLinks_ = std::move(tip.links);
    callTipText_ = std::move(tip.text);
    if (callTipText_.empty())
        return;
    // The anchor is the end of the word, so its length is taken off: a six-letter word ending at
    // position 26 puts the tip at 20.
    Editor().CallTipShow(callTipAnchor_ - int(callTipWord_.size()), callTipText_);
    HighlightCallTipArgument();
}

void CQorView::HighlightCallTipArgument() {
    IEditorControl& e = Editor();
    const auto [start, end] = CallTipArgumentRange(e.GetLine(e.GetCurrentLine()), callTipWordStart_,
                                                   e.ByteColumnFromPosition(e.GetCurrentPosition()), callTipText_);
    e.CallTipSetHighlight(start, end);
}

void CQorView::OnHotspotClick(const EditorNotification& n) {
    IEditorControl& e = Editor();
    const int start = e.WordStartPosition(n.position, true);
    const int end = e.WordEndPosition(n.position, true);
    std::string word;
    // Tested on the positions before any text is read, then on the text itself; 126 characters
    // pass, 127 do not.
    if (end <= start || end - start >= MaxHotspotWord || !e.GetTextRange(word, start, end) || word.empty() ||
        int(word.size()) >= MaxHotspotWord)
        return;
    if (n.modifiers & EditorModifier::Ctrl) {
        if (context_.commands)
            context_.commands->ShowDocumentation(word);
        return;
    }
    // Fills in what ShowCallTip would have found, so the tip and its highlight work without a
    // typed "(".
    callTipWord_ = word;
    callTipWordStart_ = e.ByteColumnFromPosition(start);
    ShowCallTipFor(end, false);
}

// Remembers an assembler item that carries arguments: "abs(x)" is kept whole and as the name
// "abs". An item that begins with "(" has no name and is not kept.
void CQorView::OnAutoCSelection(const EditorNotification& n) {
    chosenCompletion_.reset();
    const size_t arguments = n.text.find('(');
    if (TipSource() == TipSourceKind::Asm && arguments != std::string::npos && arguments > 0)
        chosenCompletion_ = ChosenCompletion{n.text, n.text.substr(0, arguments)};
}

void CQorView::OnAutoCCancelled(const EditorNotification& /*notification*/) {
    chosenCompletion_.reset();
}

void CQorView::OnAutoCCompleted(const EditorNotification& n) {
    chosenCompletion_.reset();
    const std::optional<std::string> prefix = ReopenedPrefix(n.text);
    if (!prefix)
        return;
    // The characters are deleted before the new list opens, since the list counts its prefix back
    // from the caret.
    IEditorControl& e = Editor();
    e.AutoCCancel();
    for (int i = 0; i < 3; ++i)
        e.DeleteBack();
    ShowCompletionList(*prefix);
}

void CQorView::OnAutoCCharDeleted(const EditorNotification& /*notification*/) {
    IEditorControl& e = Editor();
    if (e.GetSelectionStart() == e.GetSelectionEnd() && e.GetCurrentPosition() > 0 &&
        Switch(&ProfileSettings::autoComplete))
        StartCompletion();
}

void CQorView::OnCallTipClick(const EditorNotification& n) {
    if (n.position < EditorCallTipLinkBase)
        return;
    // Link positions are numbered from the base, so base + 2 is the third link.
    const size_t index = size_t(n.position - EditorCallTipLinkBase);
    if (index >= callTipLinks_.size())
        return;
    // A copy, because ShowCallTipFor replaces callTipLinks_.
    const std::string link = callTipLinks_[index];
    // A leading "@" marks a link to documentation: "@abs" opens the page for "abs" and closes the
    // tip. Other links name an entry that must match exactly.
    if (link.starts_with('@')) {
        if (context_.commands)
            context_.commands->ShowDocumentation(link.substr(1));
        Editor().CallTipCancel();
        return;
    }
    callTipWord_ = link;
    callTipText_.clear();
    ShowCallTipFor(-1, true);
}

void CQorView::UpdateApiKeywords() {
    if (!Document().IsCSource())
        return;
    IEditorControl& e = Editor();
    e.SetHotspot(EditorStyle::KnownSymbol, true);
    // Stays empty when highlighting is off or there is no index, and setting it then clears names
    // set earlier.
    std::string names;
    if (context_.libraryIndex && Switch(&ProfileSettings::apiHighlight))
        context_.libraryIndex->ListAll(names, 0);
    e.SetKeywords(EditorKnownSymbolsList, names);
}

} // namespace qor
