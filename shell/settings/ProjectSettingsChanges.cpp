// Change detection compares every field with what the last load showed, in a fixed order: a
// change that makes all objects stale ends the comparison, since nothing found later could add
// to it. The Output page's values are compared with the configuration, 16-bit fields by their
// low 16 bits, as the page shows no more of them.
#include "common/ChipClasses.h"
#include "shell/settings/ProjectSettings.h"

#include <algorithm>

namespace qor {

using namespace settings;

namespace {

// Compares the settings form and the working data with what was loaded, and sorts each difference
// by what it invalidates: C objects, assembler objects or just the output. Controls are checked
// against stored_, while the working profile, the board and output_ are checked against the
// configuration. The stale flags are raised here but not cleared, so they keep what earlier calls
// set.
bool Same16(int32_t stored, int32_t shown) {
    return (stored & 0xFFFF) == (shown & 0xFFFF);
}

// No board gives an empty name, which equals the configuration's when both of its board names are
// empty, so a project without a board does not count as changed.
std::string BoardNameOf(const std::optional<BoardMatch>& board) {
    return board ? board->name : std::string();
}

} // namespace

bool ProjectSettings::DetectSettingsChanges() {
    SettingsForm& f = *form_;
    const ProjectConfiguration& config = model_.Configuration();
    bool changed = false;
    auto textDiffers = [&](uint32_t id) { return f.Text(id) != stored_[id].text; };
    auto checkDiffers = [&](uint32_t id) { return f.Checked(id) != stored_[id].checked; };
    auto selectionDiffers = [&](uint32_t id) { return f.Selection(id) != stored_[id].selection; };
    auto groupDiffers = [&](std::span<const uint32_t> group) {
        return std::any_of(group.begin(), group.end(), checkDiffers);
    };
    // Serves as the return value of an early exit. It leaves outputStale_ as it is, and a flag
    // raised by an earlier check stays set beside these two.
    auto allStale = [&] {
        cObjectsStale_ = asmObjectsStale_ = true;
        return true;
    };
    auto outputStale = [&](bool differs) {
        if (differs)
            outputStale_ = changed = true;
    };
    // Writes the text back to the form and so has to run before the comparison: a typed "my out"
    // is shown and compared as "my_out".
    auto blanksToUnderscores = [&](uint32_t id) {
        std::string text = f.Text(id);
        std::replace(text.begin(), text.end(), ' ', '_');
        f.SetText(id, text);
    };

    blanksToUnderscores(IdDestination);
    if (textDiffers(IdDestination))
        return allStale();
    const std::string boardName = config.BoardName.empty() ? config.BoardLegacyName : config.BoardName;
    // The mapping is tested ahead of the whole profile because it affects the objects; the profile
    // differences found below count only against the output.
    if (selectionDiffers(IdChip) || workProfile_.codeMapping != config.Profile.codeMapping ||
        BoardNameOf(workBoard_) != boardName)
        return allStale();
    outputStale(FormatTargetProfile(workProfile_) != FormatTargetProfile(config.Profile));
    if (workProfile_.IsCxxx())
        outputStale(f.Text(IdAesKey) != config.AesKeyText);
    if (selectionDiffers(IdDebugTrace))
        return allStale();
    if (textDiffers(IdIncludeFolders))
        cObjectsStale_ = changed = true;
    outputStale(textDiffers(IdLibraryFolders));
    if (textDiffers(IdUserDefinitions))
        return allStale();
    if (groupDiffers(COptimizerRadios) || checkDiffers(IdShowOriginalCode) || checkDiffers(IdDisableCWarnings))
        cObjectsStale_ = changed = true;
    if (groupDiffers(AsmWarningRadios))
        asmObjectsStale_ = changed = true;

    blanksToUnderscores(IdHexFile);
    outputStale(textDiffers(IdHexFile));
    outputStale(checkDiffers(IdXdataAfterCode));
    // Page and address count only while the box is clear, so edits left behind a ticked box do not
    // make the output stale.
    if (!f.Checked(IdXdataAfterCode))
        outputStale(textDiffers(IdXdataPage) || textDiffers(IdXdata));
    outputStale(checkDiffers(IdStackBySize));
    // The box's current state picks the field to compare; a switch between the two is already
    // caught by the check above.
    outputStale(textDiffers(f.Checked(IdStackBySize) ? IdStackSize : IdStackTop));
    for (uint32_t id : {IdLibraries, IdIdata, IdCodeHigh, IdCode})
        outputStale(textDiffers(id));
    if (workProfile_.IsCxxx())
        outputStale(textDiffers(IdCodePage));

    if (textDiffers(IdLibraryFile) || textDiffers(IdLibraryVersion))
        return allStale();
    if (LibraryModeValue() != storedLibraryMode_)
        return allStale();
    outputStale(checkDiffers(IdFixedBootloader));
    if (f.Checked(IdFixedBootloader))
        outputStale(textDiffers(IdBootloaderSize) || textDiffers(IdProtectedStart));
    if (checkDiffers(IdEmbedImage))
        return allStale();
    outputStale(textDiffers(IdImageFile));
    for (uint32_t id : {IdPllFast, IdWatchdog, IdUsbXtal, IdSecurity})
        outputStale(checkDiffers(id));
    outputStale(selectionDiffers(IdWatchdogMin) || selectionDiffers(IdWatchdogMax));
    outputStale(groupDiffers(DebugOptionRadios));

    CheckOutputPage();
    const OutputValues& o = output_;
    // A stored -1 equals a shown 0xFFFF, as both mask to 0xFFFF. Version, file mode and load
    // address are compared in full.
    outputStale(!Same16(config.FirmwareSignature, o.signature) || config.FirmwareVersion != o.version ||
                !Same16(config.FillPattern, o.fill) || config.OutputFileMode != o.mode ||
                !Same16(config.SplitAddress, o.splitAddress) || !Same16(config.DfuVendorId, o.dfuVendor) ||
                !Same16(config.DfuProductId, o.dfuProduct) || !Same16(config.DfuId, o.dfuId) ||
                config.DfuLoadAddress != o.dfuLoadAddress);
    return changed;
}

} // namespace qor
