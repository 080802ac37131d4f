/*
 * Reads a file into the driver set's image, then works out its kind and the start address it
 * carries. The set is told through ImageLoaded on failure too, after the image is emptied, so it
 * does not go on with the previous image's state.
 */
#include "programmer/ProgrammingImageFile.h"

#include "common/TextHelpers.h"
#include "programmer/FlashDriverSet.h"

namespace qor {

bool LoadProgrammingImage(FlashDriverSet& set, const std::string& path, ProgrammingImageFile& file,
                          std::string& error) {
    ProgramImage& image = set.Image();
    file = {};
    file.hex = HasSuffixNoCase(path, ".hex");
    std::string messages;
    image.SetSize(0);
    const bool loaded = file.hex ? image.LoadHexFile(path, messages) : image.LoadBinaryFile(path, messages, true);
    if (!loaded) {
        image.SetSize(0);
        set.ImageLoaded();
        error += messages;
        return false;
    }
    // The binary reader's only message on success is its odd-size warning.
    if (!messages.empty())
        file.warning = OddImageWarning;
    image.DetectImageKind();
    // A recognised header wins over the HEX base address.
    if (image.Kind() != ImageKind::RawData)
        file.ownStart = image.StartValue();
    else if (file.hex)
        file.ownStart = image.Base();
    set.ImageLoaded();
    return true;
}

} // namespace qor
