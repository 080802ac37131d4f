// What a source view's own commands and its context menu ask of the frame: the state the menu's
// entries depend on, the memory views and the watch list, and the files an include names.
#pragma once
#include "buildsys/ProjectFileSearch.h"
#include "shell/documents/SourceContextMenu.h"

#include <optional>
#include <string>
#include <vector>

namespace qor {

class SourceViewCommandsIf {
public:
    virtual ~SourceViewCommandsIf() = default;
    // Fills in what the frame knows for a word on a 0-based line of the document: the project
    // and session state, the Wyx flag, the library index and the build pane's look-ups, and, when
    // the watch expression is the word itself (a kept earlier expression is qualified already),
    // the expression as the debugger reads it.
    virtual void CompleteSourceMenu(SourceMenuState& state, const std::string& path, int line) = 0;
    virtual bool SessionRunning() const = 0;
    // The most recent memory view, or a new one when asked or when none exists, showing the
    // expression (its default when none) with one element.
    virtual void OpenMemoryView(bool newWindow, const std::optional<std::string>& expression) = 0;
    virtual void AddToWatch(const std::string& expression) = 0;
    // The configuration's include folders, absolute.
    virtual std::vector<std::string> IncludeFolders() const = 0;
    // Opens the file in an editor through the application; false when it cannot.
    virtual bool OpenFile(const std::string& path) = 0;
    // The build pane's Info tab shows the documentation page of the library name and comes
    // forward.
    virtual void ShowDocumentation(const std::string& name) = 0;
    // The build pane's look-ups for a word: the header files its library documents searched for
    // it, the definition the debug information knows, and Find in Files with the options.
    virtual void LocateInHeader(const std::string& word) = 0;
    virtual void GoToDefinition(const std::string& word) = 0;
    virtual void FindInFiles(const std::string& word, const ProjectSearchOptions& options) = 0;
};

} // namespace qor
