// Creating folders on request. Paths are texts as the system stores them: '\' and '/' both
// separate folder names; the file system is addressed with '/'.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// What EnsureDirectory needs of the user: a Yes/No question and a notice with an OK button.
class FolderPromptIf {
public:
    virtual ~FolderPromptIf() = default;
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual void ShowNotice(const std::string& text) = 0;
};

// Creates every missing folder whose name a separator ends; a last part without a
// separator behind it is a file name and is not created. False when a part exists but is
// no folder, or cannot be created.
bool CreateDirectoryPath(std::string_view path);

// Creates every missing folder of a folder path ending with '/' (or '\'); true when the whole
// path exists afterwards. A path without the trailing separator creates nothing and gives
// false.
bool CreateFolderPath(std::string_view folder);

// True when path names an existing folder.
bool IsFolder(std::string_view path);

// True when path is a folder. A missing folder is created when ask is given and the user
// agrees; a path that names something else is reported through ask. Without ask, only an
// existing folder gives true.
bool EnsureDirectory(std::string_view path, FolderPromptIf* ask);

} // namespace qor
