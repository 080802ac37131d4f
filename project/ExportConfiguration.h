// Export Configuration: the current configuration of the open project becomes a project of its
// own in another folder, with the project's files copied there and a project file holding that
// one configuration as "<default>". The open project is not changed.
//
// The exported project builds the same image: what the configuration's build reads besides the
// listed files goes along as well. Headers beside the sources and in the include folders inside
// the project, libraries in its library folders inside the project and the '@' definition files
// are copied to the same places; a folder outside the project given by a relative path is
// written as an absolute one, since the relative path would not lead there from the new folder.
//
// The export empties the chosen folder first, so everything that could lose the user's work is
// checked before anything is deleted or copied: a folder that is the project's folder, lies
// inside it or holds it is refused, as is one that holds a file the export would copy; two files
// that would land on one name in the new folder are refused; a file that cannot be read is
// reported. Symbolic links in the emptied folder are removed, never followed.
#pragma once
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"

#include <string>
#include <vector>

namespace qor {

// One project file as the export copies it.
struct ExportedFile {
    std::string source;   // where it is now (file-system path)
    std::string relative; // where it goes below the new folder, as the project file lists it
};

// The name proposed for the exported project: the project's name, '-' and the configuration's,
// left without the characters a folder name should not hold ("<default>" gives "default").
std::string ExportProjectName(const std::string& projectName, const std::string& configName);

// Deletes every file, link and sub-folder inside the folder (links are removed, not followed);
// true when everything went or there was nothing to delete. Stops at the first failure.
bool EraseFolderContents(const std::string& folder);

// Why the folder cannot take the export, as the text to show; empty when it can.
std::string ExportFolderProblem(const ProjectModel& model, const std::string& folder);

// The files the export copies: first the listed files in list order (ignored files are left out,
// in library mode also every file whose kind is not a source for a library's users: .s, .h,
// .inc, .wyx, unknown; a file outside the project folder goes in by its bare name), then what the
// configuration's build reads besides them. A collision or a file that is not there gives
// `problem` and no files.
std::vector<ExportedFile> ExportedFiles(const ProjectModel& model, const std::string& newName, std::string& problem);

// An '@' definition entry as the exported project writes it: a file outside the project folder
// goes in by its bare name.
std::string ExportedDefinitionEntry(const std::string& entry);

// An include or library folder as the exported project writes it: relative paths that lead out of
// the project folder become absolute, everything else stays as written.
std::string ExportedFolderEntry(const ProjectModel& model, const std::string& folder);

// The lines of the exported project file.
std::vector<std::string> ExportedProjectLines(const ProjectModel& model, ProjectServices& services,
                                              const std::string& newName, const std::vector<ExportedFile>& files);

// Exports the current configuration as the project `newName` in `folder` (made if missing);
// messages go through the services' prompt. True when the new project file was written.
bool ExportConfiguration(ProjectModel& model, ProjectServices& services, const std::string& newName,
                         const std::string& folder);

} // namespace qor
