/*
 * Each dialog lives on the stack and ShowModal blocks until it closes, so the arguments need to
 * last only for the call.
 */
#include "shell/wx/target/WxTargetToolWindows.h"

#include "debug/target/TargetAccess.h"
#include "debugviews/wx/TrapCxxx.h"
#include "debugviews/wx/VerifyFirmware.h"

namespace qor {

void WxTargetToolWindows::RunTrapWindow(TrapSettings& settings) {
    TrapCxxx dialog(settings, parent_);
    dialog.ShowModal();
}

void WxTargetToolWindows::RunVerifyWindow(TargetAccess& target, const ProgramImage* image, const MapFileReader& map) {
    VerifyFirmware dialog(target, image, map, parent_);
    dialog.ShowModal();
}

} // namespace qor
