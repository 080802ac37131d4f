// The frame's memory views: modeless windows over the debugger's watch environment. "Memory
// View..." shows the first one again (made when there is none), "Additional Memory View..."
// always makes another; a session's end closes them all.
#pragma once
#include "debugviews/wx/CMemoryView.h"
#include "platform/MonotonicClock.h"

#include <optional>
#include <string>
#include <vector>
#include <wx/weakref.h>

class wxWindow;

namespace qor {

class FileChooserIf;
class LruList;
class WatchEnvironment;

class FrameMemoryViews {
public:
    FrameMemoryViews(wxWindow* parent, WatchEnvironment& env, LruList& history, FileChooserIf& files)
        : parent_(parent), env_(env), history_(history), files_(files) {}
    ~FrameMemoryViews();
    FrameMemoryViews(const FrameMemoryViews&) = delete;
    FrameMemoryViews& operator=(const FrameMemoryViews&) = delete;

    // `title` names the project in dump files, `folder` is where the save dialog starts.
    void Open(bool newWindow, const std::optional<std::string>& expression, const std::string& title,
              const std::string& folder);
    void CloseAll();
    // The views show the target's values again (after a stop).
    void Refresh();

private:
    wxWindow* parent_;
    WatchEnvironment& env_;
    LruList& history_;
    FileChooserIf& files_;
    MonotonicClock clock_;
    // Windows of the toolkit, which may destroy them with their parent first.
    std::vector<wxWeakRef<CMemoryView>> views_;
};

} // namespace qor
