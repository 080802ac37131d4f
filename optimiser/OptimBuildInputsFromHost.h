// What a project build hands the optimiser, taken from the build host: its log, its build
// symbols and trace setting, the configuration's folders and libraries, and its link-first list.
#pragma once
#include "optimiser/CProjectOptim.h"

namespace qor {

class BuildHost;
struct TargetProfile;

// The profile is the build's target (null without a chip class); errorFlag and buildLines (may be
// null) outlive the build, as the host does.
OptimBuildInputs OptimBuildInputsFromHost(BuildHost& host, const TargetProfile* profile, bool& errorFlag,
                                          BuildLineIf* buildLines);

} // namespace qor
