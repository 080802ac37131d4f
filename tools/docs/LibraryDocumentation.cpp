// Where the documentation files of a library go, and the warning for one that cannot be written.
#include "tools/docs/LibraryDocumentation.h"

#include "common/Folders.h"
#include "common/Paths.h"
#include "tools/docs/CommentDocIf.h"

namespace qor {
namespace {

// Puts a library's documentation files on disk and still tries the remaining ones after a failure.
// Each write call hands its result to a small helper, which records the path of a failed file and
// passes the result on, to be folded into one overall flag.
bool Written(bool ok, const std::string& path, std::vector<std::string>& messages) {
    if (!ok)
        messages.push_back("!W " + path + ": CommentDoc: Could not write the file");
    return ok;
}

} // namespace

bool WriteLibraryDocumentation(CommentDocIf& doc, const std::string& outputFolder, const std::string& libraryPath,
                               std::vector<std::string>& messages) {
    bool ok = true;
    if (doc.HasDocumentation()) {
        std::string folder = PathToFileSystem(outputFolder);
        // A folder "out" leads to "out/CommentDoc/". An empty one gets no slash, which keeps the
        // result relative instead of starting at the root.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        folder += "CommentDoc/";
        const std::string base = PathBaseName(libraryPath);
        if (!CreateDirectoryPath(folder)) {
            messages.push_back("!W " + folder + ": CommentDoc: Could not create the folder");
            ok = false;
        } else {
            // The write stands to the left of && so that it runs even when ok is false already.
            ok = Written(doc.WriteDoxygenMainPage(folder + base + ".doxygen.h"), folder + base + ".doxygen.h",
                         messages) &&
                 ok;
            ok = Written(doc.WriteHeaderComment(folder + base + ".h"), folder + base + ".h", messages) && ok;
        }
    }
    const std::string index = ReplaceFileExtension(libraryPath, "lix");
    return Written(doc.WriteLibraryIndex(index), index, messages) && ok;
}

} // namespace qor
