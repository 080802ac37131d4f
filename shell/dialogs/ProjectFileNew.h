// File > New while a project is open: the user picks the kind of file and its name, the file is
// created empty under the project folder (with its folders when the user agrees), opened and
// added to the project. "Other file" opens an untitled document that is not part of the project.
#pragma once
#include "shell/dialogs/FileTypeForm.h"
#include "shell/services/MainFrameServices.h"

#include <functional>
#include <optional>

namespace qor {

class PromptIf;

struct ProjectFileNewHooks {
    // The "Select File Type" dialog, started on the given choice; nullopt when cancelled.
    std::function<std::optional<FileTypeForm>(int choice)> chooseFileType;
};

// The choice the dialog starts on: an assembler source in a library project, else a C source.
int NewProjectFileChoice(const FrameProjectIf& project);

// The file a confirmed dialog names: the name without its extension (its folder part kept), the
// kind's extension appended, made absolute against the project folder. Empty for "Other file".
std::string NewProjectFilePath(const FileTypeForm& form, const std::string& projectFolder);

// Runs the command; the path of the new file, or empty when none was made.
std::string RunProjectFileNew(FrameProjectIf& project, DocumentHostIf& documents, PromptIf& prompt,
                              const ProjectFileNewHooks& hooks);

} // namespace qor
