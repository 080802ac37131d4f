#include "shell/frame/TargetToolCommands.h"

#include "debug/target/TargetAccess.h"

namespace qor {

bool TargetToolCommands::RunTrapConfiguration(TargetAccess* target) {
    windows_.RunTrapWindow(traps_);
    // Apply itself refuses a chip without traps or a core that is not halted.
    return target && target->Halted() && traps_.Apply(*target);
}

bool TargetToolCommands::RunVerifyFirmware(TargetAccess* target, const MapFileReader& map) {
    if (!target || !target->Halted())
        return false;
    windows_.RunVerifyWindow(*target, target->ApplicationImage(), map);
    return true;
}

} // namespace qor
