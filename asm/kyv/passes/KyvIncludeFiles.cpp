// Finding a $INCLUDE file once per assembly for each folder and name.
#include "asm/kyv/passes/KyvIncludeFiles.h"

#include "asm/base/BuildEnvironment.h"
#include "common/Paths.h"

namespace qor {

KyvIncludeFiles::KyvIncludeFiles(const BuildEnvironment& environment, SequentialReadCache& readCache)
    : environment_(environment), readCache_(readCache) {}

const KyvIncludeFiles::Found* KyvIncludeFiles::Find(const std::string& name, std::string_view currentFolder,
                                                    const std::string& sourceFolder) {
    std::string key;
    key.reserve(currentFolder.size() + 1 + name.size());
    key.append(currentFolder).append(1, '\0').append(name);
    if (const auto known = found_.find(key); known != found_.end())
        return &known->second;
    Found found;
    if (!Search(name, currentFolder, sourceFolder, found))
        return nullptr;
    return &found_.emplace(std::move(key), std::move(found)).first->second;
}

bool KyvIncludeFiles::SearchListings(const std::string& name, std::string_view currentFolder, Found& found) {
    if (!search_)
        search_ = std::make_unique<IncludeSearch>(environment_.MakeIncludeSearch());
    std::string plain = name;
    std::vector<std::string> folders;
    if (PrepareIncludeSearch(plain, currentFolder, *search_, folders) != IncludeNameKind::Searched ||
        plain.find('/') != std::string::npos)
        return false;
    FolderListings& listings = environment_.buildListings ? *environment_.buildListings : listings_;
    for (const std::string& where : folders) {
        FolderListings::PlainFile listed;
        if (listings.FindPlainFile(where, plain, listed)) {
            found.path = where + plain;
            FileStatus status;
            if (!GetFileStatus(found.path, status))
                return false;
            found.file = readCache_.GetFound(found.path, found.path, status);
            return true;
        }
        if (!listings.LacksNameInAnyCase(where, plain))
            return false;
    }
    found.file = nullptr;
    return true;
}

bool KyvIncludeFiles::Search(const std::string& name, std::string_view currentFolder, const std::string& sourceFolder,
                             Found& found) {
    if (SearchListings(name, currentFolder, found)) {
        if (found.file)
            return true;
    } else {
        found.path = name;
        // A search never finds a folder: the kind stays Folder when the name was taken as it is
        // (an absolute name), and the read cache then looks the file up itself.
        FileStatus status;
        status.kind = FileStatus::Kind::Folder;
        if (environment_.ResolveIncludeName(found.path, currentFolder, &status)) {
            if (status.kind != FileStatus::Kind::Folder) {
                // The search gives the path as the file system spells it.
                found.file = readCache_.GetFound(found.path, found.path, status);
                if (found.file)
                    return true;
            } else {
                found.file = readCache_.Get(PathToFileSystem(found.path));
            }
        }
    }
    if (!found.file) {
        found.path = sourceFolder + name;
        found.file = readCache_.Get(PathToFileSystem(found.path));
        if (!found.file)
            return false;
    }
    // Lines name the file as it is spelt on disk, not as the statement wrote it.
    if (std::string real = ResolveExistingPath(found.path); !real.empty())
        found.path = std::move(real);
    return true;
}

} // namespace qor
