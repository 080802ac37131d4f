// The embedded image's header for the project load.
#include "buildsys/FirmwareImageCheck.h"

#include "buildsys/ChipMemoryFacts.h"
#include "buildsys/FirmwareImage.h"
#include "common/Paths.h"
#include "project/ProjectConfiguration.h"

namespace qor {

// A rejected image and an empty path both give four zeros, so the caller cannot tell them apart
// from the result; only the message box, when not quiet, shows the difference.
std::array<int32_t, 4> FirmwareImageCheck::ReadImageHeader(const std::string& path, const TargetProfile& profile,
                                                           bool quiet) {
    const ChipMemoryFacts chip = ChipMemoryFactsFor(profile);
    FirmwareCheckReport report;
    report.mode = quiet ? FirmwareCheckMode::Silent : FirmwareCheckMode::MessageBoxes;
    report.prompt = &prompt_;
    FirmwareImageInfo info;
    std::array<int32_t, 4> header{};
    // An empty path is handed on unconverted, because CheckFirmwareImage takes exactly the empty
    // string for "no image".
    if (!CheckFirmwareImage(path.empty() ? path : PathToFileSystem(path), report, chip, info))
        return header;
    header[ImageHeaderField::Kind] = info.kind;
    header[ImageHeaderField::Code] = info.codeStart;
    header[ImageHeaderField::Idata] = info.kernelIdata;
    header[ImageHeaderField::Xdata] = info.kernelXdata;
    return header;
}

} // namespace qor
