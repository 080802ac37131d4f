// Putting a complete new set of settings in place of the current configuration. The settings
// dialog builds the new set as a copy and checks all of it first; only then does it hand the copy
// over here, so the configuration in memory is either the old one or the new one and never a
// mix of both, and what is in memory is what the project file holds.
#pragma once
#include "project/ProjectConfiguration.h"
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"

namespace qor {

// Makes `candidate` the current configuration, marks the project valid, saves the project file
// and reads the configuration back from it (configuration only, no debug information). False
// when the file could not be written: the previous configuration is then back in place and the
// file is unchanged.
bool CommitConfiguration(ProjectModel& model, ProjectServices& services, ProjectConfiguration candidate);

} // namespace qor
