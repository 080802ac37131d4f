// The frame's side of a source view's commands as tests record it: each command the view sends is
// one line of `calls` ("info mem_copy", "watch x", ...); the menu state and include folders are
// what the test sets.
#pragma once
#include "shell/documents/SourceContextMenu.h"
#include "shell/documents/SourceViewCommandsIf.h"

#include <optional>
#include <string>
#include <vector>

namespace qor::test {

class RecordingViewCommands : public SourceViewCommandsIf {
public:
    bool projectOpen = true, session = false;
    std::string localFunction; // the function whose local the word is
    std::vector<std::string> includeFolders, calls;

    void CompleteSourceMenu(SourceMenuState& state, const std::string&, int line) override {
        state.projectOpen = projectOpen;
        state.sessionRunning = session;
        if (state.watchExpression == state.word)
            state.watchExpression = QualifyWatchExpression(state.word, false, -1, localFunction);
        calls.push_back("menu line " + std::to_string(line));
    }
    bool SessionRunning() const override { return session; }
    void OpenMemoryView(bool newWindow, const std::optional<std::string>& expression) override {
        calls.push_back(std::string(newWindow ? "new" : "recent") + " memory view " + expression.value_or("<default>"));
    }
    void AddToWatch(const std::string& expression) override { calls.push_back("watch " + expression); }
    std::vector<std::string> IncludeFolders() const override { return includeFolders; }
    bool OpenFile(const std::string& path) override {
        calls.push_back("open " + path);
        return true;
    }
    void ShowDocumentation(const std::string& name) override { calls.push_back("info " + name); }
    void LocateInHeader(const std::string& word) override { calls.push_back("header " + word); }
    void GoToDefinition(const std::string& word) override { calls.push_back("definition " + word); }
    void FindInFiles(const std::string& word, const ProjectSearchOptions& o) override {
        calls.push_back("find " + word + " " + std::to_string(o.matchCase) + std::to_string(o.wholeWord) +
                        std::to_string(o.projectFiles) + std::to_string(o.includeFolders) +
                        std::to_string(o.skipIgnored));
    }
};

} // namespace qor::test
