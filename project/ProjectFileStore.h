// The project file on disk: reading it (with the backup copy for an empty or damaged file and
// the conversion of the older format), and writing it together with its backup copy.
//
// The backup copy is "<name>.bkp" beside the project file "<name>.dcp", written after every
// successful write of the project file and read under the same name. The project's [NAME] never
// builds a path: it can differ from the file name, and file content must not choose where the
// IDE writes.
#pragma once
#include "platform/Prompt.h"
#include "project/ProjectFileText.h"
#include "project/ProjectState.h"

#include <string>
#include <vector>

namespace qor {

// "<folder>/<name>.bkp" for "<folder>/<name>.dcp".
std::string BackupFilePath(const std::string& projectFile);

// Replaces the text's lines with those of the backup copy; false (lines unchanged) when it
// cannot be read.
bool ReadBackupCopy(const std::string& projectFile, ProjectFileText& text);

// Reads the project file into `text` and brings it into the current format. Failures are shown:
// "Cannot open project file" when it cannot be read, "Cannot process project file" when an
// old-format file is not converted (the user said No, or a section it needs is missing). The
// file on disk is left as it was in both cases.
// `error`, when given, receives the text shown.
bool ReadProjectFile(const std::string& projectFile, PromptIf& prompt, ProjectFileText& text,
                     std::string* error = nullptr);

// Notes the project file's time and size in the state (none when it is not there).
void RememberProjectFileStamp(ProjectState& state);
// True when the project file is there and is not what the state last noted of it.
bool ProjectFileChangedOutside(const ProjectState& state);

// Writes the lines (each ended by CR LF) as the project file, then as its backup copy. When the
// project file cannot be written, "Cannot write project file" is shown and neither file changes.
bool WriteProjectFile(const std::string& projectFile, const std::vector<std::string>& lines, PromptIf& prompt);

} // namespace qor
