/*
 * Finds the header files that a library function needs, starting from the function's name. The
 * name leads to its entry in the library index, the entry's owners lead to the page it stands on,
 * and the page's name leads to a second entry whose detail text lists the headers. Each listed
 * name is then looked up in the include folders or in the project's files. The functions keep no
 * state between calls; the nodes they return belong to the index.
 */
#include "shell/frame/HeaderFilesIndex.h"

#include "buildsys/ProjectFileSearch.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "project/ProjectFileList.h"
#include "tools/docs/LibraryIndex.h"

#include <string_view>

namespace qor {

namespace {

constexpr std::string_view PagePrefix = ";IDX;";
constexpr std::string_view HeaderListPrefix = ";HEADERFILES;";
// Owners nest a few group levels deep; a longer chain is a damaged index, not a library.
constexpr int MaxOwnerDepth = 64;

constexpr int SourceKinds = FileKind::C | FileKind::Header | FileKind::AsmProgram | FileKind::KyvSource |
                            FileKind::Include | FileKind::WyxSource;

// The one entry of exactly that name and kind; null for none or several.
const LibraryIndexNode* SingleEntry(const LibraryIndex& index, std::string_view name, uint32_t kindFlags) {
    LibraryMatchList matches;
    index.FindMatches(matches, name, 2, LibraryLookup::MatchCase | LibraryLookup::ExactEntry | kindFlags);
    // The count is tested first, so matches[0] is read only when there is exactly one. An
    // ambiguous name is treated like an unknown one.
    return matches.Count() == 1 && matches[0]->IsEntry() ? matches[0] : nullptr;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last "*.h" file of the include folders with that name, compared ignoring case.
std::string SystemHeader(const std::string& name, const std::vector<std::string>& includeFolders) {
    ProjectSearchOptions headersOnly;
    headersOnly.projectFiles = false;
    headersOnly.includeFolders = true;
    std::string found;
    for (const std::string& header : ProjectSearchFiles(ProjectFileList(), includeFolders, headersOnly))
        if (StrEqualNoCase(FileNameOf(header), name))
            found = header;
    return found;
}

// Only files of the source kinds are considered. When several share the name, the last in project
// order wins, as the loop does not stop at a match.
std::string ProjectHeader(const std::string& name, const ProjectFileList& files) {
    std::string found;
    for (size_t i = 0; i < files.Size(); ++i)
        if ((files[i].kind & SourceKinds) && StrEqualNoCase(files[i].GetFileName(), name))
            found = files[i].path;
    return found;
}

} // namespace

// The nearest pseudo page above the entry decides. If its name is missing or lacks the prefix, the
// result is null and the search does not go on to outer pages. The depth limit also ends a chain
// of owners that loops.
const LibraryIndexNode* LibraryPageOf(const LibraryIndexNode& entry) {
    int depth = 0;
    for (const LibraryIndexNode* owner = entry.owner; owner && depth < MaxOwnerDepth; owner = owner->owner, ++depth)
        if (owner->kind == LibraryEntryKind::PseudoPage)
            return owner->name && std::string_view(owner->name).starts_with(PagePrefix) ? owner : nullptr;
    return nullptr;
}

// No value means the word has no usable header list in the index; an empty vector means that a
// list was found but names no files.
std::optional<std::vector<std::string>> HeaderFilesIndex(const LibraryIndex& index, const std::string& word,
                                                         const std::vector<std::string>& includeFolders,
                                                         const ProjectFileList& projectFiles) {
    const LibraryIndexNode* function = SingleEntry(index, word, LibraryLookup::KindFunction);
    if (!function || function->kind != LibraryEntryKind::Function)
        return std::nullopt;
    const LibraryIndexNode* page = LibraryPageOf(*function);
    if (!page)
        return std::nullopt;
    // Swaps one prefix for the other: a page named ";IDX;STRINGS" leads to ";HEADERFILES;STRINGS".
    // Skipping the prefix length is valid because LibraryPageOf returns only pages whose names
    // start with it.
    const std::string listName = std::string(HeaderListPrefix) + (page->name + PagePrefix.size());
    const LibraryIndexNode* list = SingleEntry(index, listName, LibraryLookup::WithPages);
    if (!list || !list->detail)
        return std::nullopt;
    std::vector<std::string> names, files;
    SplitAtSeparator(names, list->detail, ";", false);
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        // A leading '$' marks a header of the include folders and is cut off before the search;
        // other names are sought in the project. For "$stdio.h;util.h" the first goes to
        // SystemHeader as stdio.h, the second to ProjectHeader.
        std::string found =
            name[0] == '$' ? SystemHeader(name.substr(1), includeFolders) : ProjectHeader(name, projectFiles);
        // A name that is not found stays in the result as it was listed, with its '$' if it had
        // one, so callers can meet entries that are not paths.
        files.push_back(found.empty() ? name : found);
    }
    return files;
}

} // namespace qor
