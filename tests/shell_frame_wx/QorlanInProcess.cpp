#include "QorlanInProcess.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxText.h"
#include "shell/wx/documents/WxSourceView.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <wx/apptrait.h>
#include <wx/aui/auibook.h>
#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

// The test program's application object is the program's own.
wxIMPLEMENT_APP_NO_MAIN(qor::CQorApp);

namespace qor::test {

namespace {

bool startedInThisProcess = false;

// A failed wx assertion would open a modal dialog and hang the run; it fails the test instead.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "wx assertion in " << func.utf8_str().data() << ": "
                                                 << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

// The loop that wxYield and the frame's waits see as the running one; the tests turn it.
std::unique_ptr<wxEventLoopBase> loop;
std::unique_ptr<wxEventLoopActivator> activator;

template <class T>
T* FindDescendant(wxWindow* window) {
    if (auto* found = dynamic_cast<T*>(window))
        return found;
    for (wxWindow* child : window->GetChildren())
        if (T* found = FindDescendant<T>(child))
            return found;
    return nullptr;
}

} // namespace

QorlanInProcess::QorlanInProcess(const std::string& name) : name_(name), home_(ScratchFolder(name + "-home")) {
    std::filesystem::create_directories(home_ + "config/Qorlan");
}

QorlanInProcess::~QorlanInProcess() {
    if (!started_)
        return;
    // Whatever the test left open goes without questions.
    if (App().MainFrame())
        Close(true);
    dialogs_.reset();
    activator.reset();
    loop.reset();
    wxEntryCleanup();
}

std::string QorlanInProcess::SettingsFile() const {
    return home_ + "config/Qorlan/Qorlan.ini";
}

bool QorlanInProcess::Start(const std::vector<std::string>& arguments, std::string& why) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "no display (run under xvfb-run)";
        return false;
    }
    if (startedInThisProcess) {
        why = "the application starts once per process (ctest runs each test alone)";
        return false;
    }
    startedInThisProcess = true;
    std::string error;
    if (!profile_.Save(SettingsFile(), error)) {
        why = error;
        return false;
    }
    // Started from its home folder, as from a terminal there: dialogs without a folder of their
    // own start in it.
    if (::chdir(home_.c_str()) != 0) {
        why = "cannot enter " + home_;
        return false;
    }
    ::setenv("HOME", home_.c_str(), 1);
    const std::string config = home_ + "config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    static std::vector<std::string> texts;
    static std::vector<char*> argv;
    texts = {"qorlan"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(texts.size());
    wxSetAssertHandler(FailOnAssert);
    if (!wxEntryStart(argc, argv.data())) {
        why = "wx did not start";
        return false;
    }
    dialogs_ = std::make_unique<ScriptedModalDialogs>();
    loop.reset(wxTheApp->GetTraits()->CreateEventLoop());
    activator = std::make_unique<wxEventLoopActivator>(loop.get());
    started_ = true;
    if (!wxTheApp->CallOnInit()) {
        why = "the application did not start";
        return false;
    }
    WaitUntil([this] { return Frame().IsShown(); });
    return true;
}

CQorApp& QorlanInProcess::App() const {
    return wxGetApp();
}

CMainFrame& QorlanInProcess::Frame() const {
    CMainFrame* frame = App().MainFrame();
    if (!frame)
        throw std::runtime_error("the main frame is gone");
    return *frame;
}

void QorlanInProcess::Command(uint32_t id) const {
    wxCommandEvent event(wxEVT_MENU, ToWxId(id));
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
}

void QorlanInProcess::Settle() const {
    WaitUntil([] { return false; }, std::chrono::milliseconds(0));
}

// The program runs its own loop meanwhile (gtk_main, as in the program), so that input, paints,
// timers, posted calls and idle work come in the order and at the times they do for a user.
bool QorlanInProcess::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
    std::unique_ptr<wxEventLoopBase> running(wxTheApp->GetTraits()->CreateEventLoop());
    wxStopWatch watch;
    bool met = false;
    bool checking = false;
    wxTimer check;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // A modal dialog runs a loop of its own inside this one: this loop ends once it is again
        // the one running.
        if (wxEventLoopBase::GetActive() != running.get() || checking)
            return;
        // A condition that asks the menus for their state may wait for the clipboard, which lets
        // this timer fire again inside it.
        checking = true;
        met = condition();
        checking = false;
        if (met || watch.Time() >= limit.count())
            running->Exit();
    });
    check.Start(5);
    running->Run();
    check.Stop();
    return met || condition();
}

wxStyledTextCtrl* QorlanInProcess::ActiveEditor() const {
    auto* notebook = FindDescendant<wxAuiNotebook>(&Frame());
    auto* page = notebook ? dynamic_cast<WxSourceView*>(notebook->GetCurrentPage()) : nullptr;
    return page ? page->Editor().Control() : nullptr;
}

CQorDoc* QorlanInProcess::ActiveDocument() const {
    auto* notebook = FindDescendant<wxAuiNotebook>(&Frame());
    auto* page = notebook ? dynamic_cast<WxSourceView*>(notebook->GetCurrentPage()) : nullptr;
    return page ? page->Document() : nullptr;
}

namespace {

// The update rule of one menu item, asked as the opening menu asks it. The whole menu bar is not
// updated: Paste's rule waits for the clipboard, which runs the window system's loop inside.
wxUpdateUIEvent QueryItem(wxFrame& frame, uint32_t id, wxMenuItem*& item) {
    wxUpdateUIEvent update(ToWxId(id));
    item = frame.GetMenuBar()->FindItem(ToWxId(id));
    if (item) {
        update.SetEventObject(item->GetMenu());
        frame.ProcessWindowEvent(update);
    }
    return update;
}

} // namespace

bool QorlanInProcess::MenuEnabled(uint32_t id) const {
    wxMenuItem* item = nullptr;
    const wxUpdateUIEvent update = QueryItem(Frame(), id, item);
    return item && (update.GetSetEnabled() ? update.GetEnabled() : item->IsEnabled());
}

bool QorlanInProcess::MenuChecked(uint32_t id) const {
    wxMenuItem* item = nullptr;
    const wxUpdateUIEvent update = QueryItem(Frame(), id, item);
    return item && item->IsCheckable() && (update.GetSetChecked() ? update.GetChecked() : item->IsChecked());
}

void QorlanInProcess::OpenMenu(const std::string& title) const {
    wxMenuBar* bar = Frame().GetMenuBar();
    const int index = bar->FindMenu(ToWx(title));
    if (index == wxNOT_FOUND)
        return;
    wxMenu* menu = bar->GetMenu(static_cast<size_t>(index));
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
    open.SetEventObject(menu);
    Frame().ProcessWindowEvent(open);
}

std::string QorlanInProcess::StatusText(int field) const {
    wxStatusBar* bar = Frame().GetStatusBar();
    return bar ? FromWx(bar->GetStatusText(field)) : std::string();
}

std::vector<std::string> QorlanInProcess::Tabs() const {
    std::vector<std::string> titles;
    if (auto* notebook = FindDescendant<wxAuiNotebook>(&Frame()))
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            titles.push_back(FromWx(notebook->GetPageText(i)));
    return titles;
}

std::string QorlanInProcess::Shown() const {
    std::string text;
    for (const std::string& line : Frame().DescribeForReport())
        if (line.rfind("menu ", 0) != 0)
            text += line + '\n';
    for (const std::string& seen : dialogs_->Seen())
        text += "seen " + seen + '\n';
    return text;
}

void QorlanInProcess::Close(bool force) {
    Frame().Close(force);
    WaitUntilClosed();
}

bool QorlanInProcess::WaitUntilClosed() {
    const bool closed = WaitUntil([this] { return App().MainFrame() == nullptr; });
    App().OnExit();
    return closed;
}

} // namespace qor::test
