/*
 * Starts wx on the first call to WxAvailable and keeps the outcome in `started`, so that later
 * calls only report it. SettleWx goes through the same check before it runs events, and a global
 * gtest environment shuts wx down after the tests, but only if the start succeeded.
 */
#include "WxTestApp.h"

#include <cstdlib>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace qor::test {

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A failed wx assertion would open a modal dialog and hang the run; it fails the test instead.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "wx assertion in " << func.utf8_str().data() << ": "
                                                 << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

bool started = false;

class WxEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (started)
            wxEntryCleanup();
        started = false;
    }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace

bool WxAvailable() {
    static bool tried = false;
    if (tried)
        return started;
    tried = true;
    // Without a display wx is left untouched, and `tried` keeps later calls from starting it.
    if (!std::getenv("DISPLAY"))
        return false;
    // Installed before the start, so that an assertion during start-up also becomes a test
    // failure.
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new TestApp);
    static char name[] = "qorlan_wx_test";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    if (!wxEntryStart(argc, argv))
        return false;
    started = wxTheApp->CallOnInit();
    if (started)
        wxInitAllImageHandlers();
    return started;
}

void SettleWx(int milliseconds) {
    if (!WxAvailable())
        return;
    wxStopWatch watch;
    // At least one round runs, even for 0 milliseconds.
    do {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    } while (watch.Time() < milliseconds);
}

} // namespace qor::test
