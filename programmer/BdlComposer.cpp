/*
 * Keeps the choices for one board definition consistent and turns them into the text of a file.
 * The constructor starts from the detected profile, takes over project values that fit and then
 * fills the lists. Choosing from a list writes the value back, and a new size rebuilds the
 * geometry list because the geometries depend on it. ComposeBdlText reads the profile, the QSPI
 * SRAM settings and the added devices without changing them, so devices must be added before it
 * runs.
 */
#include "programmer/BdlComposer.h"

#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

#include <array>
#include <cstdio>
#include <utility>

namespace qor {
namespace {

constexpr const char* CrLf = "\r\n";
constexpr int FirstListedCode = 14;
constexpr int LastListedCode = 32;
constexpr int32_t DdrChip = 0xC242;

// The two RAM-capable memories of a profile: the ports A and B of a Cxxx, the first and second
// memory of a B7x0.
std::pair<int, int> MemoryKinds(const TargetProfile& p) {
    // On a B7x0 the sizeA field carries the kind of the second memory, not a size.
    if (p.IsB7x0())
        return {p.kindA, p.sizeA};
    return {p.kindA, p.kindB};
}

// An inclusive range of size codes. The defaults are an empty range, since no code is both at
// least 0 and at most -1.
struct SizeRange {
    int first = 0;
    int last = -1;
};

SizeRange RangeOf(int ramKind) {
    switch (ramKind) {
    case BdlRamKind::QspiSram:
        return {12, 23};
    case BdlRamKind::Sram:
        return {16, 28};
    case BdlRamKind::Sdram:
    case BdlRamKind::DdrSdram:
        return {21, 28};
    default:
        return {};
    }
}

int RamKindOf(const TargetProfile& p) {
    const auto [a, b] = MemoryKinds(p);
    // The order of this list decides when both memories are RAM: SRAM on port A with SDRAM on port
    // B gives Sram.
    for (int kind : {BdlRamKind::QspiSram, BdlRamKind::Sram, BdlRamKind::Sdram, BdlRamKind::DdrSdram}) {
        if (a == kind || b == kind)
            return kind;
    }
    return BdlRamKind::None;
}

std::string DeviceName(const FlashDeviceEntry& entry) {
    return entry.manufacturer ? entry.manufacturer->Name() + ":" + entry.name : entry.name;
}

} // namespace

// Each branch subtracts the code of its unit: 18 gives 1 << 8, so "256kx16", and 22 gives 1 << 2,
// so "4Mx16". Codes below 10 would shift by a negative count and must not be passed.
std::string BdlRamSizeText(int code) {
    char text[24];
    if (code < 20)
        std::snprintf(text, sizeof text, "%ukx16", 1u << (code - 10));
    else if (code < 30)
        std::snprintf(text, sizeof text, "%uMx16", 1u << (code - 20));
    else
        std::snprintf(text, sizeof text, "%uGx16", 1u << (code - 30));
    return text;
}

std::vector<BdlChoice> SdramGeometries(int code, const CpuClass& chip) {
    std::vector<BdlChoice> choices;
    // The list order: SDR, then DDR; CL2, then CL3; rows, then columns ascending.
    for (uint32_t ddr : {0u, SdramConfig::Ddr}) {
        if (ddr && chip.chipId != DdrChip)
            continue;
        for (uint32_t cl3 : {0u, SdramConfig::Cl3}) {
            if (cl3 && !ddr)
                continue;
            for (uint32_t row = 0; row < 4; ++row) {
                for (uint32_t column = 0; column < 4; ++column) {
                    const uint32_t rows = row + 11, columns = column + 8;
                    // Only organisations whose rows, columns and a fixed 2 add up to the code are
                    // listed. Code 22 leaves r11 c9 and r12 c8 for each SDR or DDR variant. The
                    // possible sums run from 21 to 27, so other codes give an empty list.
                    if (static_cast<int>(rows + columns + 2) != code)
                        continue;
                    char text[40];
                    std::snprintf(text, sizeof text, "%s %s r%u c%u", ddr ? "DDR" : "SDR", cl3 ? "cl3" : "cl2", rows,
                                  columns);
                    // The word holds the loop indexes, not the counts: r12 c8 is stored as row 1
                    // and column 0.
                    choices.push_back({text, column | row << SdramConfig::RowShift | ddr | cl3});
                }
            }
        }
    }
    return choices;
}

std::optional<std::string> CheckBdlTitle(const std::string& title) {
    if (title.empty())
        return std::string(BdlNoTitle);
    // The title becomes a section name (']' ends it, ';' starts a remark) and a file name ('/'
    // and '\' would name another folder).
    if (title.find_first_of("];/\\\r\n") != std::string::npos)
        return std::string("The board title must not contain ']', ';', '/', '\\' or a line end.");
    return std::nullopt;
}

BdlComposer::BdlComposer(const TargetProfile& detected, const TargetProfile& project, const BoardDefinition* board)
    : profile_(detected) {
    ramKind_ = RamKindOf(profile_);
    // Port A wins when both ports carry the same RAM kind. Other chips keep port 0, which means
    // that they get no size entry.
    if (profile_.IsCxxx() && ramKind_ != BdlRamKind::None)
        ramPort_ = profile_.kindA == ramKind_ ? 1 : 2;
    const bool sameChipFamily = project.Cpu().familyCode == profile_.Cpu().familyCode;
    if (HasRamEntry()) {
        // The project's port is found by RAM kind, not by position, so a project with this RAM on
        // port B can supply the size for a board that has it on port A.
        const int projectPort = !project.IsCxxx()           ? 0
                                : project.kindA == ramKind_ ? 1
                                : project.kindB == ramKind_ ? 2
                                                            : 0;
        if (projectPort != 0) {
            RamSizeCode() = projectPort == 1 ? project.sizeA : project.sizeB;
            if (ramKind_ == BdlRamKind::Sdram || ramKind_ == BdlRamKind::DdrSdram)
                profile_.sdramConfig = project.sdramConfig;
            ramSource_ = "RAM Parameters taken from compatible project configuration";
        } else {
            ramSource_ = "Incompatible RAM configuration in project, parameters set to defaults";
        }
    }
    // Stricter than the RAM test above: the chip family and both memory kinds, in the same order,
    // must agree before these options are copied.
    if (sameChipFamily && MemoryKinds(project) == MemoryKinds(profile_)) {
        profile_.codeMapping = project.codeMapping;
        if (profile_.IsB7x0()) {
            profile_.geometry = project.geometry;
            profile_.kindB = project.kindB;
            profile_.sizeB = project.sizeB;
        } else {
            profile_.osc2 = project.osc2;
            profile_.sync = project.sync;
            profile_.host = project.host;
            profile_.noSdrInit = project.noSdrInit;
            profile_.mem200 = project.mem200;
            profile_.waitA2 = project.waitA2;
            profile_.waitB2 = project.waitB2;
        }
    }
    if (ramKind_ == BdlRamKind::QspiSram) {
        second_ = {{"none", 0}, {"23LC", 0}, {"APS", 0}};
        selectedSecond_ = 0;
        for (size_t i = 0; board && i < second_.size(); ++i) {
            // The family is stored in the list's own spelling, so "aps" in the board becomes
            // "APS". Without a board or a match, "none" stays selected and the other settings keep
            // their member defaults.
            if (StrEqualNoCase(board->spiSramFamily, second_[i].text)) {
                selectedSecond_ = static_cast<int>(i);
                family_ = second_[i].text;
                spiSramMhz_ = board->spiSramMhz;
                spiSramQuad_ = board->spiSramQuad == BoardYesNo::Yes;
                spiSramCsHigh_ = board->spiSramCsHigh;
            }
        }
    }
    // Must come last, because it looks up the size code and SDRAM word set above and replaces
    // those that are not in the lists.
    FillSizes();
}

// Returns a reference so that callers can set the size in the profile. Port 0 would also yield
// sizeB, so callers check HasRamEntry first.
int& BdlComposer::RamSizeCode() {
    return ramPort_ == 1 ? profile_.sizeA : profile_.sizeB;
}

void BdlComposer::FillSizes() {
    sizes_.clear();
    selectedSize_ = -1;
    if (!HasRamEntry())
        return;
    const SizeRange range = RangeOf(ramKind_);
    for (int code = FirstListedCode; code <= LastListedCode; ++code) {
        // Both limits apply: QSPI SRAM allows codes 12 to 23, but the list starts at 14, so it
        // offers "16kx16" to "8Mx16".
        if (code >= range.first && code <= range.last)
            sizes_.push_back({BdlRamSizeText(code), static_cast<uint32_t>(code)});
    }
    for (size_t i = 0; i < sizes_.size(); ++i) {
        if (static_cast<int>(sizes_[i].value) == RamSizeCode())
            selectedSize_ = static_cast<int>(i);
    }
    // A size that is not in the list is replaced in the profile too, so that the file gets the
    // size shown as selected. An SRAM with code 0 becomes code 16, "64kx16".
    if (selectedSize_ < 0 && !sizes_.empty()) {
        selectedSize_ = 0;
        RamSizeCode() = static_cast<int>(sizes_[0].value);
    }
    FillGeometries();
}

void BdlComposer::FillGeometries() {
    // For QSPI SRAM this keeps the family list and its selection when the size changes.
    if (ramKind_ != BdlRamKind::Sdram && ramKind_ != BdlRamKind::DdrSdram)
        return;
    second_ = SdramGeometries(RamSizeCode(), profile_.Cpu());
    selectedSecond_ = -1;
    // Other bits of the SDRAM word must not prevent a match. A match leaves them in place, while
    // the fallback below replaces the whole word.
    constexpr uint32_t GeometryBits =
        SdramConfig::ColumnMask | SdramConfig::RowMask | SdramConfig::Ddr | SdramConfig::Cl3;
    for (size_t i = 0; i < second_.size(); ++i) {
        if (second_[i].value == (profile_.sdramConfig & GeometryBits))
            selectedSecond_ = static_cast<int>(i);
    }
    // Going from code 22 to 23 leaves no entry for r12 c8, so the first one, SDR cl2 r11 c10, is
    // taken. With an empty list the word stays as it is and the selection is -1.
    if (selectedSecond_ < 0 && !second_.empty()) {
        selectedSecond_ = 0;
        profile_.sdramConfig = second_[0].value;
    }
}

void BdlComposer::ChooseSize(int index) {
    if (!HasRamEntry() || index < 0 || static_cast<size_t>(index) >= sizes_.size())
        return;
    selectedSize_ = index;
    RamSizeCode() = static_cast<int>(sizes_[static_cast<size_t>(index)].value);
    FillGeometries();
}

void BdlComposer::ChooseSecond(int index) {
    if (index < 0 || static_cast<size_t>(index) >= second_.size())
        return;
    selectedSecond_ = index;
    if (ramKind_ == BdlRamKind::QspiSram)
        family_ = second_[static_cast<size_t>(index)].text;
    else
        profile_.sdramConfig = second_[static_cast<size_t>(index)].value;
}

// The text is complete even without a title, so it can be shown while the user is still typing;
// the result tells whether a title is set.
bool BdlComposer::ComposeBdlText(std::string& text) const {
    text = "[" + (title_.empty() ? std::string("<NoTitle>") : title_) + "]";
    if (profile_.IsCxxx()) {
        // Written after a semicolon, so the reader drops it as a remark and takes the profile from
        // the Config line.
        text += "; Detected: A:" + std::string(MemoryKindName(profile_.kindA)) +
                " B:" + std::string(MemoryKindName(profile_.kindB));
        if (profile_.memoryController != 0)
            text += " MC" + std::to_string(profile_.memoryController);
    }
    text += CrLf;
    text += "Config=" + FormatTargetProfile(profile_) + CrLf;
    if (!userDefines_.empty())
        text += "UserDefines=" + userDefines_ + CrLf;
    if (ramKind_ == BdlRamKind::QspiSram) {
        if (StrEqualNoCase(family_, "none")) {
            text += "SpiSramFamily=NONE\r\n";
        } else {
            text += "SpiSramFamily=" + family_ + CrLf;
            text += std::string("SpiSramQuad=") + (spiSramQuad_ ? "Yes" : "No") + CrLf;
            text += "SpiSramMhz=" + std::to_string(spiSramMhz_) + CrLf;
            text += "SpiSramCsHigh=" + std::to_string(spiSramCsHigh_) + CrLf;
        }
    }
    std::string main;
    // The semicolons make these lines remarks that show which keys can be filled in. A detected
    // device replaces its group with live keys.
    std::string multiPurpose = ";MpQspiDevice=\r\n;MpQspiSingleBit=\r\n";
    std::string serial = ";DfDevice=\r\n;DfEnable=\r\n;DfDisable=\r\n";
    for (const BdlDevice& d : devices_) {
        if (!d.device)
            continue;
        const std::string name = DeviceName(*d.device);
        switch (d.device->kind) {
        case FlashDeviceKind::Parallel:
            // Parallel, NAND and ordinary QSPI devices share this one slot, so the last of them in
            // the list is the one written.
            main = "FlashDevice=" + name + CrLf;
            break;
        case FlashDeviceKind::Serial:
            serial = "DfDevice=" + name + CrLf + "DfEnable=" + d.pins + CrLf;
            break;
        case FlashDeviceKind::Qspi:
            if (d.base == BdlMultiPurposeQspi) {
                // Clears the serial keys gathered so far, remarks included, so they do not appear
                // beside the multi-purpose QSPI keys.
                serial.clear();
                // The reader takes a multi-purpose port without the key as single-bit, so a
                // quad one says so.
                multiPurpose = "MpQspiDevice=" + name + CrLf;
                multiPurpose += d.singleBit ? "MpQspiSingleBit=Yes\r\n" : "MpQspiSingleBit=No\r\n";
            } else {
                main = "QspiDevice=" + name + CrLf;
                if (d.dual)
                    main += "DualQSPI=Yes\r\n";
                if (d.singleBit)
                    main += "QspiSingleBit=Yes\r\n";
            }
            break;
        case FlashDeviceKind::Nand:
            main = "NandDevice=" + name + CrLf;
            break;
        default:
            break;
        }
    }
    text += main + multiPurpose + serial;
    return !title_.empty();
}

bool BdlComposer::Save(const std::string& path, std::string& error) const {
    // Checked before composing, so the "<NoTitle>" placeholder never reaches a file and the result
    // of ComposeBdlText can be ignored.
    if (std::optional<std::string> problem = CheckBdlTitle(title_)) {
        error = *problem;
        return false;
    }
    std::string text;
    ComposeBdlText(text);
    if (!ReplaceFileContents(path, text + CrLf)) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

} // namespace qor
