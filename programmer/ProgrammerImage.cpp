// The image of the programmer dialog: loading a binary or Intel HEX file, the kind it shows,
// the default destination for it, and the start-address and size edits.
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"
#include "programmer/ProgrammerModel.h"
#include "programmer/ProgrammingImageFile.h"

#include <optional>

namespace qor {
namespace {

// Compared with word 0 of a firmware image. Another value does not refuse the image; it only
// changes the kind text to one that shows the ID found.
constexpr uint16_t FirmwareSignature = 0x4B45;

// The edit's text as a hex number; nothing when it is not one.
std::optional<uint32_t> EditHex(std::string_view text) {
    // Blanks are cut at both ends only; a text of nothing but blanks ends up empty and counts as
    // no number, and a blank between digits fails the digit check.
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    const std::string trimmed(text);
    // "12G4" is no number, though its first digits are.
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    // The digit check accepts a text of whatever length, so ParseHex's own failure value still has
    // to be turned into "no number" here.
    const uint32_t value = ParseHex(trimmed);
    if (value == UnknownValue)
        return std::nullopt;
    return value;
}

} // namespace

std::string ImageKindText(const ProgramImage& image) {
    switch (image.Kind()) {
    case ImageKind::RawData:
        return "Raw binary Data";
    case ImageKind::Firmware: {
        const uint16_t word0 = image.WordAt(0);
        if (word0 == FirmwareSignature)
            return "Firmware File";
        return "Firmware File (non standard ID " + HexToString(word0) + ")";
    }
    case ImageKind::EncryptedFirmware:
        return "Encrypted Firmware File";
    case ImageKind::OldSoundbank:
        return "Soundbank (old)";
    case ImageKind::Soundbank:
        return "Soundbank";
    case ImageKind::DemoData:
        return "Demo Data";
    case ImageKind::StyleData:
        return "Style Data";
    case ImageKind::DemoTitleData:
        return "Demo&Title Data";
    case ImageKind::DemoBank:
        return "DemoBank";
    // A kind without a case above gives an empty text.
    default:
        return {};
    }
}

bool ProgrammerModel::LoadImage(const std::string& path) {
    ProgramImage& image = engine_.Image();
    ProgrammingImageFile file;
    std::string error;
    // A file that loads but yields no data is treated like one that could not be read.
    if (!LoadProgrammingImage(engine_, path, file, error) || image.Length() == 0) {
        // A file that could not be read leaves no image behind.
        image.SetSize(0);
        // The engine is told once the size is 0; ApplyDestination then finds no image and disables
        // programming.
        engine_.ImageLoaded();
        filePath_.clear();
        kindText_.clear();
        ApplyDestination();
        Box("Cannot open " + path, ProgrammerCaption, PromptButtons::Ok);
        return false;
    }
    filePath_ = path;
    isHex_ = file.hex;
    // A HEX file's records carry their addresses, and its start edits are locked: its data go where
    // its first record says.
    if (file.ownStart)
        ShowStartAddress(*file.ownStart);
    kindText_ = ImageKindText(image);
    // Must follow ShowStartAddress, because the default depends on the start address: firmware is
    // sent to an embedded destination only when that is 0.
    SelectDefaultDestination();
    sizeText_ = HexToString(static_cast<uint32_t>(engine_.ImageEnd() - engine_.ImageStart()));
    if (!file.warning.empty())
        Box(file.warning, ProgrammerCaption, PromptButtons::Ok);
    return true;
}

void ProgrammerModel::DropFiles(const std::vector<std::string>& paths) {
    if (paths.size() > 1) {
        Box("Please do not drop multiple Files on this Dialog!", ProgrammerCaption, PromptButtons::Ok);
        return;
    }
    if (paths.size() == 1 && LoadImage(paths.front()))
        ApplyDestination();
}

// Picks one of the three row indexes that FillDestinations left. Firmware starting at 0 goes to
// embedded flash alone while it fits: with an internal size of 0x8000, a length of 0x8000 still
// takes firstEmbeddedOnly_ and 0x8001 takes firstEmbeddedExternal_. All other images take
// firstExternal_.
void ProgrammerModel::SelectDefaultDestination() {
    const ProgramImage& image = engine_.Image();
    int index = firstExternal_;
    const bool firmware = image.Kind() == ImageKind::Firmware || image.Kind() == ImageKind::EncryptedFirmware;
    if (StartAddress() == 0 && firmware) {
        index = static_cast<uint32_t>(image.Length()) > profile_.GetInternalFlashSize() ? firstEmbeddedExternal_
                                                                                        : firstEmbeddedOnly_;
    }
    // An index of -1 means no row fits, and the current destination then stays chosen.
    if (index >= 0 && static_cast<size_t>(index) < destinations_.size())
        destination_ = index;
    ApplyDestination();
}

// Joins the two halves: "0001" and "8000" give 0x18000. A half that does not parse counts as 0.
int ProgrammerModel::StartAddress() const {
    const uint32_t high = ParseHex(startHigh_);
    const uint32_t low = ParseHex(startLow_);
    return static_cast<int>(((high == UnknownValue ? 0 : high & 0xFFFF) << 16) |
                            (low == UnknownValue ? 0 : low & 0xFFFF));
}

void ProgrammerModel::ShowStartAddress(uint32_t address) {
    startHigh_ = HexString4(address >> 16);
    startLow_ = HexString4(address & 0xFFFF);
}

// The limit is one 16-bit half: "FFFF" passes, while "10000", an empty text or a non-hex text
// brings the message and becomes 0.
std::string ProgrammerModel::CheckedStartHalf(std::string_view text) {
    std::optional<uint32_t> value = EditHex(text);
    if (!value || *value > 0xFFFF) {
        Box("Invalid Hex", ProgrammerCaption, PromptButtons::Ok);
        value = 0;
    }
    return HexString4(*value);
}

void ProgrammerModel::LeaveStartHigh(std::string_view text) {
    if (!isHex_)
        startHigh_ = CheckedStartHalf(text);
}

void ProgrammerModel::LeaveStartLow(std::string_view text) {
    if (!isHex_)
        startLow_ = CheckedStartHalf(text);
}

// Sets where the image ends, at most its full length. With a length of 0x100, "80" ends it at
// 0x80, while "101" or a text that is no number brings the message and restores 0x100.
void ProgrammerModel::LeaveSize(std::string_view text) {
    if (isHex_)
        return;
    const uint32_t size = static_cast<uint32_t>(engine_.Image().Length());
    if (size == 0) {
        Box("Please select file first", ProgrammerCaption, PromptButtons::Ok);
        sizeText_.clear();
        return;
    }
    std::optional<uint32_t> value = EditHex(text);
    if (!value || *value > size) {
        Box("Invalid size", ProgrammerCaption, PromptButtons::Ok);
        value = size;
    }
    engine_.SetImageEnd(*value);
    // The text is read back from the engine, so the edit shows the end really in force.
    sizeText_ = HexToString(static_cast<uint32_t>(engine_.ImageEnd()));
}

} // namespace qor
