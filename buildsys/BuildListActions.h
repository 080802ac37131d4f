// What the build list does with its lines: the per-file messages and the editor annotations
// after a build, a double-click that opens the file a line names, and F4/Shift+F4 on the Build
// tab. The decisions are made here; opening files, marking lines and annotating documents are
// asked of the IDE through BuildListHostIf.
#pragma once
#include "buildsys/BuildLog.h"
#include "common/FileLineMessages.h"
#include "platform/Prompt.h"

#include <functional>
#include <string>
#include <string_view>

namespace qor {

class BuildListHostIf {
public:
    virtual ~BuildListHostIf() = default;
    // The project folder that relative paths of the log are taken from.
    virtual std::string ProjectFolder() const = 0;
    virtual void FocusBuildTab() = 0;
    // Opens the file through the application's document opening; false when it did not open.
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // Marks and centres the zero-based line in the active source view and keeps view and line
    // as the located position.
    virtual void ShowLocatedLine(int zeroBasedLine) = 0;
    // Calls visit with the path of every open document.
    virtual void ForEachDocument(const std::function<void(const std::string& path)>& visit) = 0;
    virtual void ResetAnnotations(const std::string& path) = 0;
    virtual void AddAnnotation(const std::string& path, const std::string& text, char kind, int32_t line) = 0;
};

// Where a double-click on a build-list line leads.
struct BuildLineTarget {
    enum class Kind {
        None,               // the line names no place
        OpenFile,           // a "Compiling " or "Optimizing " line: open the file
        ShowLine,           // a diagnostic: open the file at the line
        UserVariableFormat, // the compiler was given "<cmdarg>": the user's settings are wrong
    };
    Kind kind = Kind::None;
    std::string file; // as the line writes it, relative to the project folder or absolute
    int32_t line = 0; // one-based, for ShowLine
};

BuildLineTarget TargetOfBuildLine(std::string_view text);

class BuildListActions {
public:
    BuildListActions(BuildLog& log, FileLineMessages& store, BuildListHostIf& host, PromptIf& prompt);

    // Rebuilds the per-file messages and every open document's annotations from the log; with
    // selectLast the list scrolls to its last line, else the line last opened is selected again.
    void UpdateBuildMessages(bool selectLast);
    // A double-click on the selected line of the build list.
    void OpenSelectedLine();
    // F4 (next) or Shift+F4 (previous) while the Build tab is shown.
    void GotoNextBuildEntry(bool previous);
    // The item last opened as a diagnostic; -1 before any.
    int SavedSelection() const { return savedSelection_; }
    // A new build starts: no line has been opened from its log yet.
    void ResetSavedSelection() { savedSelection_ = -1; }

private:
    BuildLog& log_;
    FileLineMessages& store_;
    BuildListHostIf& host_;
    PromptIf& prompt_;
    int savedSelection_ = -1;
};

} // namespace qor
