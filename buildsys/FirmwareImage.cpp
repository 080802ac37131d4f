// Reading and judging the eight header words of an embedded firmware image.
#include "buildsys/FirmwareImage.h"

#include "buildsys/BuildLog.h"
#include "common/Numbers.h"
#include "platform/Prompt.h"

#include <array>
#include <fstream>

namespace qor {
namespace {

constexpr size_t HeaderBytes = 16;
// The kernel's IDATA must leave the top of the internal RAM to the stack.
constexpr int32_t KernelIdataLimit = 0xF0;
constexpr int32_t LowCodeStart = 0x400;

enum class Finding { Error, Warning };

// A mode whose target pointer is null drops the message silently. The finding only chooses the
// prefix: it never changes the result of the check, which CheckFirmwareImage decides by itself.
void Report(const FirmwareCheckReport& report, Finding finding, const std::string& text) {
    switch (report.mode) {
    case FirmwareCheckMode::Silent:
        break;
    case FirmwareCheckMode::MessageBoxes:
        if (report.prompt)
            report.prompt->MessageBox(finding == Finding::Warning ? "Warning: " + text : text, "Qorlan",
                                      PromptButtons::Ok, PromptIcon::None);
        break;
    case FirmwareCheckMode::BuildLog:
        if (report.log)
            report.log->AppendBuildLine((finding == Finding::Warning ? "!W " : "!E ") + text);
        break;
    }
}

// The first 16 bytes as eight little-endian words; false when the file holds fewer, so that
// words it does not hold are never taken for header values.
bool ReadHeader(std::ifstream& file, std::array<uint16_t, 8>& words) {
    std::array<char, HeaderBytes> bytes{};
    file.read(bytes.data(), bytes.size());
    // On a short file read() stops early and gcount() tells how many bytes really came, so a file
    // of 15 bytes is refused here.
    if (static_cast<size_t>(file.gcount()) != bytes.size())
        return false;
    // Each byte goes through uint8_t first because char may be signed, and a byte of 0x80 or more
    // would otherwise spread its sign over the high half. The bytes 45 4B give 0x4B45.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] =
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return true;
}

} // namespace

bool CheckFirmwareImage(const std::string& path, const FirmwareCheckReport& report, const ChipMemoryFacts& chip,
                        FirmwareImageInfo& info) {
    // Cleared before any return, so that a caller who reuses the struct finds no values of an
    // earlier image after an empty path or a rejected file.
    info = {};
    if (path.empty())
        return true;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Report(report, Finding::Error, "Cannot find Image .bin file");
        return false;
    }
    std::array<uint16_t, 8> w{};
    if (!ReadHeader(file, w) || w[0] != FirmwareImageSignature) {
        Report(report, Finding::Error, "Invalid Header in Image .bin file");
        return false;
    }
    if (chip.familyCode == FamilyCodeB630 && w[2] == 0x4655 && w[3] == 0x5345)
        Report(report, Finding::Warning, "Image .bin file defines Flash security ON");

    // With word 4 zero, the size of word 5 decides its meaning: 0x800 is a code start (kind 2, no
    // IDATA or XDATA start), while 0x80 falls through and is read as the kernel's IDATA start.
    if (w[4] == 0 && w[5] > LowCodeStart) {
        info.kind = 2;
        info.codeStart = w[5];
        return true;
    }
    info.codeStart = w[4];
    info.kernelIdata = w[5];
    // Word 7 is the high half and is widened before the shift: words 0x2000 and 0x0001 give
    // 0x12000. A zero word 6 means none, whatever word 7 holds.
    info.kernelXdata = w[6] != 0 ? static_cast<int32_t>(w[6] + (uint32_t{w[7]} << 16)) : 0;
    info.kind = w[4] <= LowCodeStart ? 3 : 1;
    // Zero means no IDATA start and passes without a warning. With internal RAM from 0x30, the
    // values 0x30 to 0xEF are kept; 0x2F and 0xF0 are reported and dropped, and the image stays
    // usable.
    if (w[5] != 0 && (w[5] < chip.internalRamStart || w[5] >= KernelIdataLimit)) {
        Report(report, Finding::Warning,
               "Invalid Kernel idata start at address 0x5 [0x" +
                   HexToString(static_cast<uint32_t>(chip.internalRamStart)) + "..0xF0], Read= 0x" + HexToString(w[5]) +
                   " [Ignored]");
        info.kernelIdata = 0;
    }
    return true;
}

} // namespace qor
