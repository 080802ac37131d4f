// The Wyx debug bar in a frame of its own for the window tests: a recording shell set to the
// chip class of a profile (none for an empty chip name), a scripted prompt and timers fired by
// hand. The test shows the frame and destroys it.
#pragma once
#include "common/TargetProfile.h"
#include "debugviews/wx/CDebugWyx.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <memory>
#include <string>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace qor::test {

struct DebugBarWindow {
    DebugBarWindow(const std::string& chip, const std::string& title) {
        parsed = chip.empty() || !ParseTargetProfile(profile, chip).has_value();
        if (!chip.empty())
            shell.target.chipClass = profile.cpu;
        frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(320, 760));
        model = std::make_unique<DebugBarModel>(DebugBarServices{shell, prompt, timers});
        bar = new CDebugWyx(frame, *model);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 1, wxEXPAND);
        frame->SetSizer(sizer);
    }

    TargetProfile profile;
    bool parsed = false;
    RecordingShell shell;
    ScriptedPrompt prompt;
    ManualClock clock;
    QueuedTimerHost timers{clock};
    wxFrame* frame = nullptr;
    std::unique_ptr<DebugBarModel> model;
    CDebugWyx* bar = nullptr;
};

} // namespace qor::test
