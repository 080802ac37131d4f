// Saving the open project: the project-wide sections from the live state (tree, windows,
// breakpoints, watches, bookmarks), the current configuration from its live settings, every
// other configuration copied line for line from the file as last read. The file is replaced
// through a temporary file and then copied to its hidden backup.
#pragma once
#include "project/ProjectFileWriter.h"
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"

#include <string>
#include <vector>

namespace qor {

// The current configuration's sections as a save writes them. Settles the two values a save
// settles in `config` (see BuildProjectFileLines); give a copy to leave the project as it is.
ConfigurationSections SavedConfigurationSections(const ProjectState& state, ProjectConfiguration& config,
                                                 ProjectServices& services);

// The lines the project file gets. Sets the two values a save settles: a library version of 0
// becomes 0x1000, and without an embedded image a CODEHIGH start that is set puts CODE at 0x400.
std::vector<std::string> BuildProjectFileLines(ProjectModel& model, ProjectServices& services);

// Writes the project file and its backup; false when the file could not be written (reported),
// or when it changed on disk since it was read or written and the user chose to keep it.
// After a failed or refused load it writes nothing, clears SkipNextSave and gives true.
bool SaveProject(ProjectModel& model, ProjectServices& services);

} // namespace qor
