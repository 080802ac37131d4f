// The one home of path texts. Paths arrive from project files, sources and command lines written
// for a Windows file system: they may use '\' as well as '/' and may start with a drive letter.
// Every function here accepts both separators and gives '/' in what it returns, which is the
// form the file system wants. Finding a file tries the exact name first and then, folder by
// folder, a name that differs only in case, because many sources were written for a file system
// that ignores case; two files that differ only in case stay two files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Expands the IDE's $(NAME) user variables in a text. The project model supplies it; an empty
// expander leaves texts as they are.
using PathExpander = std::function<std::string(const std::string&)>;

// What the folder searches need of the IDE: its user variables and the open project's folder
// (empty when no project is open).
struct PathContext {
    PathExpander expand;
    std::string projectFolder;

    std::string Expand(const std::string& text) const { return expand ? expand(text) : text; }
};

// What a successful look-up learned about the file it found.
struct FileStatus {
    enum class Kind { File, Folder, Link, Other }; // Link only when links are not followed
    Kind kind = Kind::File;
    uint32_t permissions = 0; // the mode bits 07777
    uint64_t size = 0;
    int64_t modifiedTime = 0;   // seconds since 1970
    int64_t modifiedTimeNs = 0; // the same time in nanoseconds, as exact as the file system keeps it
    // Equal for one file however it is named (another spelling, a link).
    uint64_t device = 0;
    uint64_t inode = 0;
};

// ---- Path texts -------------------------------------------------------------------------------

// Every '\' turned into '/'.
std::string PathToFileSystem(std::string_view path);

// A path that starts at a root: "/x", "\x", or one with a drive letter ("C:\x", "C:x").
bool PathIsAbsolute(std::string_view path);

// The root a path starts at: "/" for "/x", "C:" for "C:\x" (drive letter upper-cased), empty
// for a relative path.
std::string PathRoot(std::string_view path);

// The last component: "y.txt" for "C:/x/y.txt", "name" for "D:name".
std::string PathFileName(std::string_view path);
// The last component without its extension; empty for an empty path.
std::string PathBaseName(std::string_view path);
// The extension of the last component without the dot; empty when it has none.
std::string PathExtension(std::string_view path);
// The path without the extension of its last component (a dot in a folder name is no
// extension).
std::string PathWithoutExtension(std::string_view path);
// The folder part including its final '/'; empty when there is none.
std::string PathDirectory(std::string_view path);

// Expands both texts, then joins them: an absolute path comes back unchanged; otherwise every
// leading "../" (or "..\") takes one folder off the base.
std::string PathMakeAbsolute(std::string_view baseFolder, std::string_view path, const PathExpander& expand = {});

// The path made absolute against the base folder, then written relative to it with one "../"
// per base folder that it does not share. A path under another root than the base stays
// absolute.
std::string PathMakeRelative(std::string_view path, std::string_view baseFolder, const PathExpander& expand = {});

// The path as PathMakeRelative writes it from the folder, except that a relative path or
// folder (once expanded) is taken from the working folder first, as a command line gives
// both: "src/a.asm" seen from "out/" is "../src/a.asm". An empty folder leaves the path to
// PathMakeRelative.
std::string PathFromFolder(std::string_view path, std::string_view folder, const PathExpander& expand = {});

// The output folder followed by the file name of the path.
std::string OutputPathFor(std::string_view outputFolder, std::string_view path);

// Joins without expanding $(NAME) references: an absolute path comes back unchanged, each
// leading "../" climbs one folder of the base; an empty path gives "".
std::string PathJoin(std::string_view baseFolder, std::string_view path);

// The folder with a '/' after it unless it ends in a separator already; "" stays "".
std::string PathWithSeparator(std::string_view folder);

// The path with the extension of its file name replaced (leading dots of `extension` are
// ignored); a file name without one gets '.' and the extension appended. A dot in a folder
// name is never taken for the extension.
std::string ReplaceFileExtension(std::string_view path, std::string_view extension);

// ---- File look-ups ----------------------------------------------------------------------------

// The file-system path of an existing file or folder named by a stored path: the exact name
// when it exists, else the one path whose components match ignoring case. Empty when there is
// no such path or more than one candidate matches a component.
std::string ResolveExistingPath(std::string_view path);

// The status of what is at a file-system path (no case-insensitive look-up); a symbolic link
// is followed unless followLinks is false. False when nothing is there.
bool GetFileStatus(const std::string& fileSystemPath, FileStatus& status, bool followLinks = true);

// The path as written, where the file system can look it up directly: the stored path with '/'
// separators, empty for a path that names nothing here (a drive letter). A caller that finds
// nothing under it falls back to ResolveExistingPath.
std::string DirectFileSystemPath(std::string_view path);

// The status of the file or folder a stored path names (links followed): the name as written
// is looked at first, the search through names that differ in case only when nothing is there.
// False when nothing is found.
bool GetStoredPathStatus(std::string_view path, FileStatus& status);

// True when both stored paths resolve to one existing file or folder (the same file-system
// object, however it is spelt).
bool IsSameFile(std::string_view a, std::string_view b);

// The file-system form of a search folder, ending in '/': expanded, and taken from the project
// folder when relative. Empty for an empty folder (which would otherwise become the root).
std::string SearchFolderPath(std::string_view folder, const PathContext& context = {});

// Looks for the file (the name may hold folders) in the folder; a relative folder is taken from
// the project folder. On a hit the name becomes the file's full path and the status, when
// given, is filled.
bool FindFileInDirectory(std::string_view folder, std::string& name, FileStatus* status = nullptr,
                         const PathContext& context = {});

// The look-up of FindFileInDirectory in a search folder already in its file-system form.
bool FindFileInSearchFolder(const std::string& where, std::string& name, FileStatus* status = nullptr);

// FindFileInDirectory over the folders in order; true at the first hit.
bool FindFileInDirectories(const std::vector<std::string>& folders, std::string& name, FileStatus* status = nullptr,
                           const PathContext& context = {});

// Where an include statement's name is searched.
struct IncludeSearch {
    PathContext context;                   // user variables and project folder
    std::vector<std::string> includePaths; // system include folders, in order
};

// Turns the name written in an include statement into the path of the file it names: strips
// blanks, <> (a system include) or quotes, and searches the current folder, the project folder
// and the include folders in the order the kind of include asks for. An absolute name is taken
// as it is. On success the name holds the path, and the status, when given, that of the file a
// search found (an absolute name is taken without a search and leaves it as it was). The
// current folder is a file-system folder, taken from the working folder when relative.
bool ResolveIncludeName(std::string& name, std::string_view currentFolder, const IncludeSearch& search,
                        FileStatus* status = nullptr);

// What ResolveIncludeName makes of a name before it looks at a file: the name stripped (given
// back in name), and for a name that takes a search the search folders in order, each in its
// file-system form ending in '/' (FindFileInSearchFolder looks in one).
enum class IncludeNameKind { Invalid, Absolute, Searched };
IncludeNameKind PrepareIncludeSearch(std::string& name, std::string_view currentFolder, const IncludeSearch& search,
                                     std::vector<std::string>& folders);

} // namespace qor
