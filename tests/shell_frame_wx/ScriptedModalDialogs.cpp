#include "ScriptedModalDialogs.h"

#include "platform/wx/WxText.h"

#include <dlfcn.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace qor::test {

ScriptedModalDialogs::ScriptedModalDialogs() {
    Register();
}

ScriptedModalDialogs::~ScriptedModalDialogs() {
    Unregister();
}

void ScriptedModalDialogs::Answer(const std::string& part, int id) {
    boxes_.push_back({part, id});
}

void ScriptedModalDialogs::AnswerShown(const std::string& part, int id) {
    boxes_.push_back({part, id, true});
}

void ScriptedModalDialogs::Drive(const std::string& title, std::function<void(wxDialog&)> drive) {
    dialogs_.push_back({title, std::move(drive)});
}

void ScriptedModalDialogs::ChooseFile(const std::string& title, const std::string& path,
                                      std::function<void()> whileUp) {
    files_.push_back({title, path, std::move(whileUp)});
}

namespace {

std::string ChosenPath(const wxFileDialog& file) {
    if (!file.HasFlag(wxFD_MULTIPLE))
        return FromWx(file.GetPath());
    wxArrayString paths;
    file.GetPaths(paths);
    return paths.size() == 1 ? FromWx(paths[0]) : std::string();
}

// GTK's chooser takes a path only once it runs, and reads the new folder after a while: the path
// is given once the dialog is modal, and the dialog accepted once the chooser tells that path.
void AcceptWhenModal(wxFileDialog* file, const std::string& path, std::function<void()> whileUp, int tries = 2000) {
    file->CallAfter([file, path, whileUp, tries] {
        if (!file->IsModal()) {
            if (tries > 0)
                AcceptWhenModal(file, path, whileUp, tries - 1);
            return;
        }
        if (whileUp) {
            whileUp();
            AcceptWhenModal(file, path, {}, tries);
            return;
        }
        if (ChosenPath(*file) == path || tries == 0) {
            file->EndModal(wxID_OK);
            return;
        }
        if (tries % 100 == 0)
            file->SetPath(ToWx(path));
        wxMilliSleep(1);
        AcceptWhenModal(file, path, {}, tries - 1);
    });
}

// GTK's message box runs a loop of its own and ends only with a response of the toolkit's
// (looked up at run time: GTK's headers are no build dependency of the tests).
void RespondWhenShown(wxDialog* box, int id, int rounds = 40) {
    box->CallAfter([box, id, rounds] {
        if (rounds > 0 || !box->GetHandle()) {
            wxMilliSleep(5);
            RespondWhenShown(box, id, rounds > 0 ? rounds - 1 : 0);
            return;
        }
        using Respond = void (*)(void* dialog, int response);
        auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        // GTK_RESPONSE_OK, _CANCEL, _YES and _NO.
        const int response = id == wxID_YES ? -8 : id == wxID_NO ? -9 : id == wxID_CANCEL ? -6 : -5;
        if (respond)
            respond(box->GetHandle(), response);
    });
}

} // namespace

int ScriptedModalDialogs::Enter(wxDialog* dialog) {
    // Some dialogs (GTK's file dialog) pass through here twice on their way to the screen. One
    // answered here never shows and is never left (no Exit).
    if (running_.count(dialog))
        return wxID_NONE;
    const int answer = Answer(dialog);
    if (answer == wxID_NONE)
        running_.insert(dialog);
    return answer;
}

int ScriptedModalDialogs::Answer(wxDialog* dialog) {
    const std::string title = FromWx(dialog->GetTitle());
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
        const std::string text = FromWx(box->GetMessage());
        seen_.push_back("box " + title + ": " + text);
        for (const BoxRule& rule : boxes_)
            if (title.find(rule.part) != std::string::npos || text.find(rule.part) != std::string::npos) {
                if (!rule.shown)
                    return rule.id;
                RespondWhenShown(box, rule.id);
                return wxID_NONE;
            }
        unexpected_.push_back(seen_.back());
        const long style = box->GetMessageDialogStyle();
        return (style & wxCANCEL) ? wxID_CANCEL : (style & wxYES_NO) ? wxID_NO : wxID_OK;
    }
    if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
        const std::string message = FromWx(file->GetMessage());
        seen_.push_back("file " + message);
        // The newest rule first: a test that opens one file after another adds a rule for each.
        for (auto rule = files_.rbegin(); rule != files_.rend(); ++rule)
            if (message.find(rule->title) != std::string::npos) {
                // GTK's chooser tells its path only once it is up: the dialog runs, takes the
                // path and is accepted.
                AcceptWhenModal(file, rule->path, rule->whileUp);
                return wxID_NONE;
            }
        unexpected_.push_back(seen_.back());
        return wxID_CANCEL;
    }
    seen_.push_back("dialog " + title);
    for (const DialogRule& rule : dialogs_)
        if (title.find(rule.title) != std::string::npos) {
            dialog->CallAfter([dialog, drive = rule.drive] { drive(*dialog); });
            return wxID_NONE;
        }
    unexpected_.push_back(seen_.back());
    return wxID_CANCEL;
}

void ScriptedModalDialogs::Exit(wxDialog* dialog) {
    running_.erase(dialog);
}

void ClickButton(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.ProcessWindowEvent(click);
}

} // namespace qor::test
