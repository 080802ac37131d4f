// Finding files named by stored paths: the exact name first, then a name that differs only in
// case, one folder at a time; the search of include files over the project's folders; and the
// status of a file, which every folder above asks for here rather than of the system itself.
#include "common/Paths.h"

#include "common/TextHelpers.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace qor {

namespace {

bool EntryExists(const std::string& path) {
    FileStatus status;
    return GetFileStatus(path, status, false);
}

// The one entry of the folder whose name equals the wanted one ignoring case; empty when there
// is none or more than one (then the text cannot tell which file is meant).
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& wanted) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
    if (!dir)
        return {};
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (StrEqualNoCase(entry->d_name, wanted)) {
            found = entry->d_name;
            ++matches;
        }
    }
    return matches == 1 ? found : std::string();
}

} // namespace

bool GetFileStatus(const std::string& fileSystemPath, FileStatus& status, bool followLinks) {
    struct stat st {};
    if ((followLinks ? ::stat(fileSystemPath.c_str(), &st) : ::lstat(fileSystemPath.c_str(), &st)) != 0)
        return false;
    status.kind = S_ISREG(st.st_mode)   ? FileStatus::Kind::File
                  : S_ISDIR(st.st_mode) ? FileStatus::Kind::Folder
                  : S_ISLNK(st.st_mode) ? FileStatus::Kind::Link
                                        : FileStatus::Kind::Other;
    status.permissions = static_cast<uint32_t>(st.st_mode & 07777);
    status.size = static_cast<uint64_t>(st.st_size);
    status.modifiedTime = static_cast<int64_t>(st.st_mtime);
    status.modifiedTimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    status.device = static_cast<uint64_t>(st.st_dev);
    status.inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

std::string DirectFileSystemPath(std::string_view path) {
    std::string exact = PathToFileSystem(path);
    if (PathRoot(exact).size() == 2)
        return {}; // a drive letter names nothing here
    return exact;
}

std::string ResolveExistingPath(std::string_view path) {
    std::string exact = DirectFileSystemPath(path);
    if (exact.empty())
        return {};
    if (EntryExists(exact))
        return exact;

    std::string resolved = exact[0] == '/' ? "/" : "";
    size_t pos = resolved.size();
    while (pos < exact.size()) {
        size_t end = exact.find('/', pos);
        if (end == std::string::npos)
            end = exact.size();
        std::string part = exact.substr(pos, end - pos);
        if (!part.empty()) {
            if (part != "." && part != ".." && !EntryExists(resolved + part)) {
                part = FindEntryIgnoringCase(resolved, part);
                if (part.empty())
                    return {};
            }
            resolved += part;
            if (end < exact.size())
                resolved += '/';
        }
        pos = end + 1;
    }
    return EntryExists(resolved) ? resolved : std::string();
}

bool GetStoredPathStatus(std::string_view path, FileStatus& status) {
    if (const std::string direct = DirectFileSystemPath(path); !direct.empty() && GetFileStatus(direct, status))
        return true;
    const std::string found = ResolveExistingPath(path);
    return !found.empty() && GetFileStatus(found, status);
}

bool IsSameFile(std::string_view a, std::string_view b) {
    std::string pathA = ResolveExistingPath(a), pathB = ResolveExistingPath(b);
    FileStatus sa, sb;
    if (pathA.empty() || pathB.empty() || !GetFileStatus(pathA, sa) || !GetFileStatus(pathB, sb))
        return false;
    return sa.device == sb.device && sa.inode == sb.inode;
}

std::string SearchFolderPath(std::string_view folder, const PathContext& context) {
    std::string where = PathToFileSystem(context.Expand(std::string(folder)));
    if (where.empty())
        return {};
    if (where.back() != '/')
        where += '/';
    if (!PathIsAbsolute(where) && !context.projectFolder.empty()) {
        where = PathMakeAbsolute(context.Expand(context.projectFolder), where); // where is expanded already
    }
    return where;
}

bool FindFileInDirectory(std::string_view folder, std::string& name, FileStatus* status, const PathContext& context) {
    const std::string where = SearchFolderPath(folder, context);
    return !where.empty() && FindFileInSearchFolder(where, name, status);
}

bool FindFileInSearchFolder(const std::string& where, std::string& name, FileStatus* status) {
    // The name as written takes one look (a build asks for thousands of files that are there);
    // the walk through names that differ in case only when nothing is there.
    std::string found = DirectFileSystemPath(where + PathToFileSystem(name));
    if (found.empty())
        return false;
    FileStatus foundStatus;
    if (!GetFileStatus(found, foundStatus)) {
        found = ResolveExistingPath(found);
        if (found.empty() || !GetFileStatus(found, foundStatus))
            return false;
    }
    if (foundStatus.kind == FileStatus::Kind::Folder)
        return false;
    if (status)
        *status = foundStatus;
    name = found;
    return true;
}

bool FindFileInDirectories(const std::vector<std::string>& folders, std::string& name, FileStatus* status,
                           const PathContext& context) {
    for (const std::string& folder : folders) {
        if (FindFileInDirectory(folder, name, status, context))
            return true;
    }
    return false;
}

IncludeNameKind PrepareIncludeSearch(std::string& name, std::string_view currentFolder, const IncludeSearch& search,
                                     std::vector<std::string>& folders) {
    folders.clear();
    std::string_view text = name;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    if (text.size() < 2)
        return IncludeNameKind::Invalid;

    std::string cleaned = PathToFileSystem(text);
    bool systemInclude = false;
    if (cleaned.front() == '<' && cleaned.back() == '>') {
        systemInclude = true;
        cleaned = cleaned.substr(1, cleaned.size() - 2);
    } else if (cleaned.front() == '"' && cleaned.back() == '"') {
        cleaned = cleaned.substr(1, cleaned.size() - 2);
    }
    name = cleaned;
    if ((!name.empty() && name[0] == '/') || (name.size() >= 2 && name[1] == ':'))
        return IncludeNameKind::Absolute;

    // Include paths are taken from the project folder when relative. The current folder (where
    // the including file lies) and the project folder itself are taken as they are: a relative
    // one from the working folder, not a second time from the project folder.
    const PathContext& context = search.context;
    const auto add = [&folders](std::string where) {
        if (!where.empty())
            folders.push_back(std::move(where));
    };
    const auto addIncludePaths = [&] {
        for (const std::string& folder : search.includePaths)
            add(SearchFolderPath(folder, context));
    };
    if (systemInclude) {
        addIncludePaths();
        add(SearchFolderPath(context.projectFolder, PathContext{context.expand, {}}));
    } else {
        if (!currentFolder.empty())
            add(SearchFolderPath(currentFolder));
        add(SearchFolderPath(context.projectFolder, PathContext{context.expand, {}}));
        addIncludePaths();
    }
    return IncludeNameKind::Searched;
}

bool ResolveIncludeName(std::string& name, std::string_view currentFolder, const IncludeSearch& search,
                        FileStatus* status) {
    std::vector<std::string> folders;
    switch (PrepareIncludeSearch(name, currentFolder, search, folders)) {
    case IncludeNameKind::Invalid:
        return false;
    case IncludeNameKind::Absolute:
        return true;
    case IncludeNameKind::Searched:
        break;
    }
    for (const std::string& where : folders)
        if (FindFileInSearchFolder(where, name, status))
            return true;
    return false;
}

} // namespace qor
