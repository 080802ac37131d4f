// Answers the modal dialogs a test drives the frame into. Every dialog that opens is recorded
// (message boxes with their text). A message box is answered at once, by the rule whose text
// it contains, without being shown; a dialog with a rule for its title runs for real and the rule
// is called on it once it is up (the rule fills its fields and ends it); any other dialog is
// cancelled (Cancel, No) and noted as unexpected.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <wx/dialog.h>
#include <wx/modalhook.h>

namespace qor::test {

class ScriptedModalDialogs : public wxModalDialogHook {
public:
    ScriptedModalDialogs();
    ~ScriptedModalDialogs() override;

    // A message box (title or text containing `part`) answered with the wx id (wxID_YES, ...).
    void Answer(const std::string& part, int id);
    // The same, but the box shows for real (its own loop runs a while, as while the user reads
    // it) before it is answered as a click on its button answers it.
    void AnswerShown(const std::string& part, int id);
    // A dialog whose title contains `title` runs; `drive` gets it once it is shown.
    void Drive(const std::string& title, std::function<void(wxDialog&)> drive);
    // A file dialog whose title contains `title` returns the path with wxID_OK; `whileUp` (when
    // given) runs once the dialog is modal, before it is accepted. The newest rule that matches
    // answers.
    void ChooseFile(const std::string& title, const std::string& path, std::function<void()> whileUp = {});

    // "box <title>: <text>" for each message box, "dialog <title>" for each other dialog.
    const std::vector<std::string>& Seen() const { return seen_; }
    const std::vector<std::string>& Unexpected() const { return unexpected_; }
    void ClearSeen() { seen_.clear(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    int Answer(wxDialog* dialog);

    struct BoxRule {
        std::string part;
        int id;
        bool shown = false;
    };
    struct DialogRule {
        std::string title;
        std::function<void(wxDialog&)> drive;
    };
    struct FileRule {
        std::string title;
        std::string path;
        std::function<void()> whileUp;
    };
    std::vector<BoxRule> boxes_;
    std::vector<DialogRule> dialogs_;
    std::vector<FileRule> files_;
    std::vector<std::string> seen_;
    std::vector<std::string> unexpected_;
    std::set<wxDialog*> running_;
};

// Ends a driven dialog as a click on its button does (validation and transfer included).
void ClickButton(wxDialog& dialog, int id);

} // namespace qor::test
