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
    return LoadIndexData(data, path, error);
}

bool LibraryIndex::LoadIndexData(std::string_view data, const std::string& path, std::string& error) {
    std::vector<LibraryIndexRecord> records;
    std::string reason;
    if (!ReadLibraryIndex(data, records, reason)) {
        error = path + ": " + reason;
        return false;
    }
    for (const LibraryIndexRecord& record : records)
        AddEntry(record.parentName, record.kind, record.list, record.name, record.text, record.arguments,
                 record.asmArguments, record.description);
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
