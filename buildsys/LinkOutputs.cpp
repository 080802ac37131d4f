/*
 * Keeps the table of binary image suffixes, derives from it the files a link may leave for an
 * image path, and deletes them. RemoveLinkOutputs takes its list from LinkOutputFiles, which reads
 * BinaryImageFiles, so a new table row is covered by the removal too.
 */
#include "buildsys/LinkOutputs.h"

#include "buildsys/BuildConfigurationView.h"
#include "common/Paths.h"
#include "common/RemoveFile.h"

namespace qor {

const std::vector<BinaryImageFile>& BinaryImageFiles() {
    // Built once on first use, so the returned reference stays valid. Mode 4 has two rows because
    // it writes two files.
    static const std::vector<BinaryImageFile> files = {{1, ".bin"},
                                                       {2, ".z.bin"},
                                                       {3, ".z.s"},
                                                       {4, "_high.bin"},
                                                       {4, "_low.bin"},
                                                       {BinaryImageFile::SealedImage, ".sealed.bin"},
                                                       {BinaryImageFile::DfuImage, ".dfu"}};
    return files;
}

std::vector<std::string> LinkOutputFiles(const std::string& imagePath) {
    const std::string sibling = PathDirectory(imagePath) + PathBaseName(imagePath);
    std::vector<std::string> files = {imagePath, sibling + ".mp", sibling + ".dbg"};
    const std::string stem = PathWithoutExtension(imagePath);
    for (const BinaryImageFile& file : BinaryImageFiles())
        files.push_back(stem + file.suffix);
    return files;
}

void RemoveLinkOutputs(const BuildConfigurationView& configuration, const std::string& imagePath) {
    if (imagePath.empty())
        return;
    const ProjectFileList& files = configuration.Files();
    const std::string embedded = configuration.EmbeddedImagePath();
    for (const std::string& path : LinkOutputFiles(imagePath)) {
        // Without an embedded image its path is empty, and the file comparison is then skipped.
        if (files.Find(path) != files.End() || (!embedded.empty() && IsSameFile(path, embedded)))
            continue;
        RemoveFileIfPresent(PathToFileSystem(path));
    }
}

} // namespace qor
