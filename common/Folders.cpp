// Folder creation: mkdir over the path module's look-ups.
#include "common/Folders.h"
#include "common/Paths.h"

#include <cerrno>
#include <sys/stat.h>

namespace qor {
namespace {

enum class Entry { Missing, Folder, Other };

// The path with '/' separators and without trailing ones (the root stays "/").
std::string FileSystemPath(std::string_view path) {
    std::string result = PathToFileSystem(path);
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

Entry Examine(const std::string& path) {
    FileStatus status;
    if (!GetFileStatus(path, status))
        return Entry::Missing;
    return status.kind == FileStatus::Kind::Folder ? Entry::Folder : Entry::Other;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

bool CreateDirectoryPath(std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The root and empty names between doubled separators name nothing to create.
        if (!IsSeparator(path[i]) || i == 0 || IsSeparator(path[i - 1]))
            continue;
        std::string prefix = FileSystemPath(path.substr(0, i));
        switch (Examine(prefix)) {
        case Entry::Folder:
            break;
        case Entry::Other:
            return false;
        case Entry::Missing:
            if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && Examine(prefix) == Entry::Folder))
                return false;
            break;
        }
    }
    return true;
}

bool CreateFolderPath(std::string_view folder) {
    if (folder.empty() || !IsSeparator(folder.back()))
        return false;
    return CreateDirectoryPath(folder) && Examine(FileSystemPath(folder)) == Entry::Folder;
}

bool IsFolder(std::string_view path) {
    return !path.empty() && Examine(FileSystemPath(path)) == Entry::Folder;
}

bool EnsureDirectory(std::string_view path, FolderPromptIf* ask) {
    if (path.empty())
        return false;
    std::string text(path);
    switch (Examine(FileSystemPath(path))) {
    case Entry::Folder:
        return true;
    case Entry::Missing:
        if (ask == nullptr ||
            !ask->AskYesNo("Path does not exist:\r\n" + text + "\r\nShould the directory be created?"))
            return false;
        // The folder itself must be created too, also when the path does not end with a
        // separator; otherwise a folder that was never made would be reported as created.
        if (!IsSeparator(text.back()))
            text += '/';
        return CreateDirectoryPath(text) && Examine(FileSystemPath(path)) == Entry::Folder;
    case Entry::Other:
        if (ask != nullptr)
            ask->ShowNotice("Path\r\n" + text + "\r\nis not a directory!");
        return false;
    }
    return false;
}

} // namespace qor
