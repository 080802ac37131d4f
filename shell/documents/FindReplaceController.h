// What the find and the search-and-replace dialogs of the source editor do, without their
// windows: take the selection into the search field, search, replace, and keep the "LRU-FIND"
// and "LRU-REPLACE" histories and the frame's last search. The wx dialogs read their controls
// into a form, call these and take the focus back.
#pragma once
#include "platform/LruList.h"
#include "shell/documents/LastSearch.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class IEditorControl;
class PromptIf;

struct FindToolsParts {
    // The active source view's editor, null without one.
    std::function<IEditorControl*()> activeEditor;
    LruList& findHistory;
    LruList& replaceHistory;
    LastSearch& lastSearch;
    PromptIf& prompt;
};

// The history's texts, most recent first, as the combo boxes list them.
std::vector<std::string> HistoryTexts(const LruList& history);

// The text a dialog takes from the editor's selection when it opens or shows again: a selection
// on one line; none for an empty selection or one that holds a line end.
std::optional<std::string> SelectionForSearchField(IEditorControl* editor);

// "Find in Document".
class DocFindController {
public:
    struct Form {
        std::string text;
        bool matchCase = false;
        bool wholeWord = false;
        bool backward = false; // the "Search Backward" radio button
    };

    explicit DocFindController(FindToolsParts parts) : parts_(std::move(parts)) {}

    // Next and Enter: a non-empty text becomes the frame's last search and is searched for.
    void Next(const Form& form);

private:
    FindToolsParts parts_;
};

// "Search and replace".
class DocReplaceController {
public:
    struct Form {
        std::string text;
        std::string replacement;
        bool matchCase = false;
        bool wholeWord = false;
        bool regularExpression = false;
        bool inSelection = false;
    };
    struct Buttons {
        bool next = true;
        bool previous = true;
        bool replace = true;
    };

    explicit DocReplaceController(FindToolsParts parts) : parts_(std::move(parts)) {}

    // Which buttons the "Replace in selection only" box leaves enabled.
    static Buttons ButtonsFor(bool inSelection);
    static unsigned SearchFlags(const Form& form);

    void NextMatch(const Form& form);
    void PreviousMatch(const Form& form);
    // Replaces the selection (when there is one) and searches on after the inserted text.
    void Replace(const Form& form);
    // The number of replacements; nothing happens for an empty search text.
    int ReplaceAll(const Form& form);

private:
    IEditorControl* Editor() const { return parts_.activeEditor ? parts_.activeEditor() : nullptr; }
    void Search(const Form& form, bool backward);

    FindToolsParts parts_;
};

} // namespace qor
