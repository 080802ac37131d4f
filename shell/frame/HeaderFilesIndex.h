// "Locate ... in Header": the header files that document a library function, found through the
// library index. A function's owners lead up to its library's ";IDX;" page, and the library's
// ";HEADERFILES;" entry lists its headers: a name beginning with "$" is a system header found in
// the include folders, any other name a file of the project (or a path as the build wrote it).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace qor {

class LibraryIndex;
class ProjectFileList;
struct LibraryIndexNode;

// The ";IDX;" page of the library a function entry belongs to; null when none of its owners is
// such a page.
const LibraryIndexNode* LibraryPageOf(const LibraryIndexNode& entry);

// The files to search for the word; none when the index has no single function of that name,
// its library no page or no header list. `includeFolders` are absolute.
std::optional<std::vector<std::string>> HeaderFilesIndex(const LibraryIndex& index, const std::string& word,
                                                         const std::vector<std::string>& includeFolders,
                                                         const ProjectFileList& projectFiles);

} // namespace qor
