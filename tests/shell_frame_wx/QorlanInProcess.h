// The qorlan application object and its main frame, started inside the test program as the
// program starts them: a home folder of the test's own (settings written there beforehand are
// read at start), the frame shown, its menus, keys and windows driven as a user drives them.
// wx starts once per process; a second test in the same process is skipped (ctest runs each test
// in a process of its own).
#pragma once
#include "ScriptedModalDialogs.h"
#include "platform/SettingsStore.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/stc/stc.h>

namespace qor::test {

class QorlanInProcess {
public:
    // The home folder (with its config/ folder) and the profile the program will read; change
    // the profile before Start.
    explicit QorlanInProcess(const std::string& name);
    ~QorlanInProcess();

    const std::string& Home() const { return home_; }
    SettingsStore& Profile() { return profile_; }
    std::string SettingsFile() const;

    // Starts the application with the arguments of its command line; false, with the reason in
    // `why`, without a display or when this process started one before.
    bool Start(const std::vector<std::string>& arguments, std::string& why);

    CQorApp& App() const;
    CMainFrame& Frame() const;
    // The answers to the dialogs the frame opens; in place from Start on.
    ScriptedModalDialogs& Dialogs() { return *dialogs_; }

    // A menu or accelerator command, sent to the frame as its menu item sends it.
    void Command(uint32_t id) const;
    // Lets the program run until the condition holds or the time runs out; the condition's last
    // answer.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Lets what is queued now run (posted calls, paints, idle work).
    void Settle() const;

    // The editor control and the document of the selected tab, or null.
    wxStyledTextCtrl* ActiveEditor() const;
    CQorDoc* ActiveDocument() const;
    // A menu item's state as the menu shows it when it opens (its update rule has run); false for
    // an item the menu bar does not hold. OpenMenu lets the frame fill a popup as it opens.
    bool MenuEnabled(uint32_t id) const;
    bool MenuChecked(uint32_t id) const;
    void OpenMenu(const std::string& title) const;
    std::string StatusText(int field) const;
    // The titles of the document tabs.
    std::vector<std::string> Tabs() const;
    // What the program shows (title, tabs, panes, lists, status line; not the menus) and the
    // dialogs seen, for a failure message.
    std::string Shown() const;

    // Closes the frame as the user does (its questions go to the dialog script; `force` asks
    // none) and lets the application write its settings.
    void Close(bool force = false);
    // Lets a close already asked for run to its end and the application write its settings;
    // false when the frame stays.
    bool WaitUntilClosed();

private:
    std::string name_;
    std::string home_;
    SettingsStore profile_;
    bool started_ = false;
    std::unique_ptr<ScriptedModalDialogs> dialogs_;
};

} // namespace qor::test
