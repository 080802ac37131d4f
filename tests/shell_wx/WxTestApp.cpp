/*
 * Starts wxWidgets at most once per process for the tests and remembers the outcome for later
 * calls, and hands LeakSanitizer the list of libraries whose leaks it ignores.
 */
#include "WxTestApp.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdlib>

// The toolkit's libraries keep caches for the whole run; they are no leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2\nleak:libgobject-2\nleak:libfontconfig\n"
           "leak:libpango\nleak:libcairo\nleak:libwx_\nleak:libharfbuzz\nleak:libX11\nleak:libgio-2\n"
           "leak:libatk\nleak:libdbus\n";
}

namespace qor {

bool StartWxForTests()
{
    static int state = -1;
    if (state < 0) {
        // Stored before the attempt, so a missing display or a failed start is final: later calls
        // return false without trying again.
        state = 0;
        if (!std::getenv("DISPLAY"))
            return false;
        static char name[] = "test_shell_wx";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp());
        if (wxEntryStart(argc, argv) && wxTheApp->CallOnInit()) {
            wxInitAllImageHandlers();
            state = 1;
        }
    }
    return state == 1;
}

} // namespace qor
