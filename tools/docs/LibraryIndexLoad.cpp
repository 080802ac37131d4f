// Filling the library index from the index files of a project's libraries.
#include "tools/docs/LibraryIndex.h"

#include "common/BoundedFileRead.h"
#include "tools/docs/LibraryIndexFile.h"

namespace qor {
namespace {

// No index comes near this; a larger file is a wrong path, not an index.
constexpr size_t MaxIndexFileSize = size_t{256} << 20;

} // namespace

bool LibraryIndex::LoadIndexFile(const std::string& path, std::string& error) {
    std::string data;
    std::string readError;
    if (!ReadWholeFile(PathToFileSystem(path), MaxIndexFileSize, data, readError)) {
        error = readError;
        return false;
    }
    return LoadKeptData(std::move(data), path, error);
}

bool LibraryIndex::LoadIndexData(std::string_view data, const std::string& path, std::string& error) {
    return LoadKeptData(std::string(data), path, error);
}

bool LibraryIndex::LoadKeptData(std::string data, const std::string& path, std::string& error) {
    // The entries' texts stay where the file has them: the index keeps the bytes, and each text
    // is used in place. A file it accepts is longer than any string kept inside the string
    // object itself, so its bytes stay put when files_ grows.
    files_.push_back(std::move(data));
    LibraryIndexFileView file;
    std::string reason;
    if (!file.Open(files_.back(), reason)) {
        files_.pop_back();
        error = path + ": " + reason;
        return false;
    }
    // Entries come sorted by name, so that neighbours mostly share their owner: its node is
    // looked up once per run of them (a node once found stays; one not found yet may come).
    std::string_view ownerName;
    LibraryIndexNode* owner = nullptr;
    std::vector<std::string_view> members;
    for (uint32_t i = 0; i < file.Count(); ++i) {
        const LibraryIndexEntryView entry = file.Entry(i);
        if (entry.name.empty())
            continue;
        if (entry.parentName != ownerName || !owner) {
            ownerName = entry.parentName;
            owner = ownerName.empty() ? nullptr : FindNode(ownerName);
        }
        file.ListItems(entry.list, members);
        AddEntryBelow(true, owner, entry.kind, members, entry.name, entry.text, entry.arguments, entry.asmArguments,
                      entry.description);
    }
    return true;
}

bool LibraryIndex::LoadLibraryIndex(const std::vector<std::string>& folders, const std::string& libraryName,
                                    const PathContext& context, std::string& error) {
    std::string name = ReplaceFileExtension(libraryName, "lix");
    if (!FindFileInDirectories(folders, name, nullptr, context))
        return false;
    return LoadIndexFile(name, error);
}

void LibraryIndex::LoadAll(const std::vector<std::string>& folders, const std::vector<std::string>& libraries,
                           const PathContext& context, std::vector<std::string>& messages) {
    std::vector<std::string> names{"libSys.a", "libCKyv.a"};
    names.insert(names.end(), libraries.begin(), libraries.end());
    for (const std::string& library : names) {
        std::string error;
        if (!LoadLibraryIndex(folders, library, context, error) && !error.empty())
            messages.push_back(error);
    }
}

void LibraryIndex::Reload(const std::vector<std::string>& folders, const std::vector<std::string>& libraries,
                          const std::string& projectIndexFile, const PathContext& context,
                          std::vector<std::string>& messages) {
    Clear();
    LoadAll(folders, libraries, context, messages);
    const std::string ownIndex = projectIndexFile.empty() ? std::string() : ResolveExistingPath(projectIndexFile);
    if (ownIndex.empty())
        return;
    std::string error;
    if (!LoadIndexFile(ownIndex, error))
        messages.push_back(error);
}

} // namespace qor
