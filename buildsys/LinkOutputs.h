// The files a link writes beside the program image: the image itself, its map and debug files,
// and the binary images of the output modes, the sealed image and the DFU file. A build that
// fails, and a compile of one file, remove all of them: a binary left from an earlier link
// would be flashed as if it belonged to the sources.
#pragma once
#include <string>
#include <vector>

namespace qor {

class BuildConfigurationView;

// A binary image Kyvbind writes: the suffix after the image path without its extension, and
// the output file mode that asks for it (SealedImage, DfuImage for the two that options ask
// for).
struct BinaryImageFile {
    static constexpr int SealedImage = -1;
    static constexpr int DfuImage = -2;
    int kind;
    const char* suffix;
};
const std::vector<BinaryImageFile>& BinaryImageFiles();

// Every file a link of `imagePath` may have written, the image first.
std::vector<std::string> LinkOutputFiles(const std::string& imagePath);

// Deletes the link's outputs of `imagePath`, except a file of the project or its embedded
// image: those are the user's, whatever their names.
void RemoveLinkOutputs(const BuildConfigurationView& configuration, const std::string& imagePath);

} // namespace qor
