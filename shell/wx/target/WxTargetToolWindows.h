// The trap and verification windows of the frame's target tool commands, modal over the frame.
#pragma once
#include "shell/frame/TargetToolCommands.h"

#include <wx/window.h>

namespace qor {

class WxTargetToolWindows : public TargetToolWindowsIf {
public:
    explicit WxTargetToolWindows(wxWindow* parent) : parent_(parent) {}

    void RunTrapWindow(TrapSettings& settings) override;
    void RunVerifyWindow(TargetAccess& target, const ProgramImage* image, const MapFileReader& map) override;

private:
    wxWindow* parent_;
};

} // namespace qor
