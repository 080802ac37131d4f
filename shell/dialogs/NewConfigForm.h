// The rules of "New Configuration": the destination folder follows the name (every character
// other than letters, digits and '-' becomes '_'), the name must be new (compared exactly), and
// the folder is stored with '\' separators and a final '\' and created below the project folder.
// Nothing here changes the process's current folder.
#pragma once
#include "platform/Prompt.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class NewConfigForm {
public:
    NewConfigForm(std::vector<std::string> existingNames, std::string projectFolder)
        : existing_(std::move(existingNames)), projectFolder_(std::move(projectFolder)) {}

    // The destination folder the name suggests.
    static std::string FolderForName(std::string_view name);

    // OK with the two fields: true when the dialog closes. A blank or taken name and a folder that
    // cannot be created are reported through the prompt; an empty folder keeps the dialog open
    // without a word.
    bool Confirm(std::string_view name, std::string_view folder, PromptIf& prompt);

    const std::string& Name() const { return name_; }
    // The folder as the project stores it ("out\rel\"), and made absolute ("/p/out/rel/").
    const std::string& StoredFolder() const { return storedFolder_; }
    const std::string& Folder() const { return folder_; }

private:
    std::vector<std::string> existing_;
    std::string projectFolder_;
    std::string name_, storedFolder_, folder_;
};

} // namespace qor
