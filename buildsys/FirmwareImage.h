// The header of the configuration's embedded image (the kernel or boot image the link places at
// the start of the code): whether the file is a firmware image at all, and what it says about
// the code start, the kernel's IDATA start and its XDATA start. The build checks it before the
// link, the settings pages when they are applied, the build report to show what the image takes.
#pragma once
#include "buildsys/ChipMemoryFacts.h"

#include <cstdint>
#include <string>

namespace qor {

class BuildLog;
class PromptIf;

inline constexpr uint16_t FirmwareImageSignature = 0x4B45;

struct FirmwareImageInfo {
    // 0 no image (or it was rejected), 1 code start above 0x400, 2 code start given in word 5,
    // 3 code start of at most 0x400.
    int32_t kind = 0;
    int32_t codeStart = 0;
    int32_t kernelIdata = 0; // 0: none, or the header's value was out of range
    int32_t kernelXdata = 0; // 0: none
};

enum class FirmwareCheckMode {
    Silent,       // reports nothing
    MessageBoxes, // text-only boxes with an OK button
    BuildLog,     // "!E " and "!W " lines in the build log
};

struct FirmwareCheckReport {
    FirmwareCheckMode mode = FirmwareCheckMode::Silent;
    PromptIf* prompt = nullptr; // needed for MessageBoxes
    BuildLog* log = nullptr;    // needed for BuildLog
};

// True when the image may be used; an empty path (no image) is fine and gives an all-zero info.
// A file that cannot be opened, is shorter than the 16-byte header or lacks the signature gives
// false and an all-zero info. Flash security on a B630 and a kernel IDATA start outside
// [internal RAM start, 0xF0) are warnings only; the latter is ignored (IDATA start 0).
bool CheckFirmwareImage(const std::string& path, const FirmwareCheckReport& report, const ChipMemoryFacts& chip,
                        FirmwareImageInfo& info);

} // namespace qor
