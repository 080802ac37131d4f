// The values of the C, Asm, Link, Output, Advanced and chip pages as a load shows them, the
// enable rules that tie the Advanced page to the Link and Output pages, and the Output page's
// parsed values with its status line.
#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SemicolonLists.h"
#include "common/TextHelpers.h"
#include "shell/settings/ProjectSettings.h"
#include "shell/settings/ProjectSettingsText.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace qor {

using namespace settings;

namespace {

// "1.234" for 0x1234: bits 12 to 15, a dot, bits 0 to 11 as three hex digits.
std::string LibraryVersionText(int32_t version) {
    // The masks drop all higher bits, so the longest result is "15.FFF", which fits the buffer.
    // The part before the dot prints in decimal: 0xA005 gives "10.005".
    char text[16];
    std::snprintf(text, sizeof text, "%u.%03X", unsigned(version >> 12) & 0xF, unsigned(version) & 0xFFF);
    return text;
}

// Accepts a digit, a dot, two digits and an optional letter: "1.23" and "1.23a" pass, while "1.2",
// "12.3" and "1.234" do not. The size test comes first so that the indexes stay in range.
bool IsVersionText(const std::string& text) {
    if (text.size() != 4 && text.size() != 5)
        return false;
    return IsAsciiDigit(text[0]) && text[1] == '.' && IsAsciiDigit(text[2]) && IsAsciiDigit(text[3]) &&
           (text.size() == 4 || IsAsciiLetter(text[4]));
}

} // namespace

void ProjectSettings::LoadCompilerPages() {
    const ProjectConfiguration& config = model_.Configuration();
    SettingsForm& f = *form_;
    // The level serves directly as a radio index; the -1 that OptimDebug stores belongs to no
    // radio.
    f.SetRadio(COptimizerRadios, config.COptimizationLevel);
    f.SetChecked(IdShowOriginalCode, config.ShowOriginalCode != 0);
    f.SetChecked(IdDisableCWarnings, config.DisableCWarnings != 0);
    f.SetRadio(AsmWarningRadios, config.AsmWarningLevel);
}

// Shows the configuration's own addresses. ShowEmbeddedImageInfo writes some of the same CODE,
// IDATA and XDATA fields from an image header, so this has to run before LoadAdvancedPage or it
// would overwrite them.
void ProjectSettings::LoadLinkPage() {
    const ProjectConfiguration& config = model_.Configuration();
    SettingsForm& f = *form_;
    // The stack top always lies in the XDATA page.
    const int32_t stack = static_cast<int32_t>((static_cast<uint32_t>(config.Xdata) & 0xFFFF0000u) |
                                               (static_cast<uint32_t>(config.XdataStack) & 0xFFFF));
    f.SetText(IdCodePage, HighWordText(config.Code));
    f.SetText(IdCode, LowWordText(config.Code));
    f.SetText(IdXdataPage, HighWordText(config.Xdata));
    f.SetText(IdXdata, LowWordText(config.Xdata));
    f.SetText(IdLibraries, JoinSemicolonList(config.Libraries));
    f.SetText(IdCodeHighPage, "0000");

    // -1 stands for automatic placement, here and for CODE_HIGH below; a start of 0 is a real
    // address and leaves the field open for editing.
    const bool idataAuto = config.IdataStart == -1;
    f.SetText(IdIdata, idataAuto ? "----" : HexString2(static_cast<uint32_t>(config.IdataStart)));
    f.Enable(IdIdata, !idataAuto);
    f.SetChecked(IdIdataAuto, idataAuto);
    const bool codeHighAuto = config.CodeHighStart == -1;
    f.SetText(IdCodeHigh, codeHighAuto ? "----" : HexString4(static_cast<uint32_t>(config.CodeHighStart)));
    f.Enable(IdCodeHigh, !codeHighAuto);
    f.SetChecked(IdCodeHighAuto, codeHighAuto);

    const bool bySize = config.StackBySize != 0;
    f.SetRadio(StackRadios, bySize ? 1 : 0);
    f.SetText(IdStackTop, bySize ? "----" : LowWordText(stack));
    f.SetText(IdStackSize, bySize ? LowWordText(config.StackSize) : "----");
    f.Enable(IdStackTop, !bySize);
    f.Enable(IdStackSize, bySize);

    const bool after = config.XdataAfterCode != 0;
    f.SetChecked(IdXdataAfterCode, after);
    f.Enable(IdXdataPage, !after);
    f.Enable(IdXdata, !after);
    // Replaces the address texts written further up, so it has to come after them.
    if (after) {
        f.SetText(IdXdataPage, "0000");
        f.SetText(IdXdata, "----");
    }
    // Taken from the stored profile, whereas ShowIntramSize reads the one being edited.
    f.SetText(IdIntramSize, HexToString(config.Profile.GetInternalRamSize().usable));
}

void ProjectSettings::LoadAdvancedPage() {
    const ProjectConfiguration& config = model_.Configuration();
    const ProjectState& state = model_.State();
    SettingsForm& f = *form_;
    f.SetChecked(IdLibraryModeBox, config.LibraryMode != 0);
    // Mode 1 is the legacy format; another nonzero mode ticks the library box alone.
    f.SetChecked(IdLegacyLibrary, config.LibraryMode == 1);
    f.SetText(IdLibraryFile, SettingsFileText(config.LibraryFile, config.TargetDir));
    f.SetText(IdLibraryVersion, LibraryVersionText(config.LibraryVersion));
    f.SetChecked(IdFixedBootloader, config.FixedSizeBootloader != 0);
    f.SetText(IdBootloaderSize, LowWordText(config.BootloaderSize));
    f.SetText(IdProtectedStart, LowWordText(config.ProtectedAreaStart));
    f.SetChecked(IdEmbedImage, !config.EmbeddedImage.empty());
    f.SetText(IdImageFile, SettingsFileText(config.EmbeddedImage, state.ProjectDir));
    // Reads the boxes just set, so it cannot move above them.
    UpdateAdvancedControlStates();
    ShowEmbeddedImageInfo(config.EmbeddedImage);
}

// Library mode, an embedded image and a fixed-size bootloader exclude one another. Each box is
// usable only while the other two are off, and the ticked one stays usable so that it can be
// cleared. The states come from the boxes and workProfile_, so this must run again after either
// changes.
void ProjectSettings::UpdateAdvancedControlStates() {
    SettingsForm& f = *form_;
    const int32_t codeSetting = model_.Configuration().CodeSetting;
    const bool b7x0 = workProfile_.IsB7x0();
    const bool cxxx = workProfile_.IsCxxx();
    const bool lib = f.Checked(IdLibraryModeBox);
    // A tick left over from a B7x0 chip counts as off on another chip, which keeps it from locking
    // the library box.
    const bool embed = b7x0 && f.Checked(IdEmbedImage);
    const bool boot = b7x0 && f.Checked(IdFixedBootloader);
    // Without an image the box follows the configuration, where -1 means the default code address.
    if (!embed)
        f.SetChecked(IdCodeUseDefault, codeSetting == -1);
    f.Enable(IdEmbedImage, b7x0 && !boot && !lib);
    f.Enable(IdLibraryModeBox, !embed && !boot);
    f.Enable(IdFixedBootloader, b7x0 && !embed && !lib);
    f.Enable(IdImageFile, embed);
    f.Enable(IdImageBrowse, embed);
    for (uint32_t id : {IdLibraryFile, IdLibraryVersion, IdLegacyLibrary})
        f.Enable(id, lib);
    f.Enable(IdBootloaderSize, boot);
    f.Enable(IdProtectedStart, boot);
    // CODE is open for typing only when no image is embedded and the configuration holds an
    // address of its own.
    const bool codeFree = !embed && codeSetting != -1;
    f.Enable(IdCode, codeFree);
    // Only Cxxx chips have code pages; elsewhere the left CODE field is not read.
    f.Enable(IdCodePage, cxxx && codeFree);
    f.Enable(IdCodeUseDefault, !embed);
    f.Enable(OutputModeRadios[2], true);
    f.Enable(OutputModeRadios[3], true);
    // The fifth output mode is closed to Cxxx, which is why LoadOutputPage does not select it for
    // such a chip.
    for (uint32_t id : {OutputModeRadios[4], IdSplitAddress, IdSplitLabel})
        f.Enable(id, !cxxx);
}

void ProjectSettings::LoadChipPages() {
    const ProjectConfiguration& config = model_.Configuration();
    SettingsForm& f = *form_;
    f.SetChecked(IdPllFast, config.Fuses[0] != 0);
    f.SetChecked(IdWatchdog, config.Fuses[1] != 0);
    // The fuse alone does not decide: for ChipIdQorB730 the box loads unticked even when the fuse
    // is set.
    f.SetChecked(IdUsbXtal, config.Fuses[2] != 0 && workProfile_.Cpu().chipId != ChipIdQorB730);
    f.SetChecked(IdSecurity, config.Fuses[3] != 0);
    f.Select(IdWatchdogMin, config.Fuses[4]);
    f.Select(IdWatchdogMax, config.Fuses[5]);
    const int32_t option = config.DebugOption & 3;
    // Bit 0 decides before bit 1: options 1 and 3 pick the second radio, 2 the third and 0 the
    // first.
    f.SetRadio(DebugOptionRadios, option == 0 ? 0 : (option & 1) ? 1 : 2);
    f.SetText(IdAesKey, config.AesKeyText);
    AesKeyChanged();
}

void ProjectSettings::LoadOutputPage() {
    const ProjectConfiguration& config = model_.Configuration();
    SettingsForm& f = *form_;
    f.SetText(IdHexFile, SettingsFileText(config.HexFile, config.TargetDir));
    // A Cxxx chip makes no split images; the page offers the standard image in their place.
    const int32_t mode = workProfile_.IsCxxx() && config.OutputFileMode > 3 ? 1 : config.OutputFileMode;
    // A stored mode of 4 on a Cxxx chip arrives here as 1, and the same value goes into output_
    // below.
    f.SetRadio(OutputModeRadios, mode);
    f.SetText(IdSignature, LowWordText(config.FirmwareSignature));
    f.SetText(IdDfuVendor, LowWordText(config.DfuVendorId));
    f.SetText(IdDfuProduct, LowWordText(config.DfuProductId));
    f.SetText(IdDfuId, LowWordText(config.DfuId));
    f.SetText(IdFill, LowWordText(config.FillPattern));
    f.SetText(IdSplitAddress, LowWordText(config.SplitAddress));
    f.SetText(IdDfuLoadAddress, HexString8(static_cast<uint32_t>(config.DfuLoadAddress)));
    f.SetText(IdVersion, config.FirmwareVersion);
    // Filled before the check, because a field that does not parse leaves its old value in
    // output_; that value is then the configuration's.
    output_ = {config.FirmwareSignature, config.FirmwareVersion, config.FillPattern,  mode,
               config.SplitAddress,      config.DfuVendorId,     config.DfuProductId, config.DfuId,
               config.DfuLoadAddress};
    // The check also reads the General page's debug list, so LoadGeneralPage must have run for the
    // status line to be right.
    CheckOutputPage();
}

// Parses the fields into output_ and then picks the status line. A failure does not stop the
// remaining fields, and a later message replaces an earlier one: with a bad vendor ID and a bad
// fill pattern, the fill pattern is reported.
void ProjectSettings::CheckOutputPage() {
    SettingsForm& f = *form_;
    std::string failure;
    const int radio = f.RadioIndex(OutputModeRadios);
    // An index below 1 becomes 0, the mode that creates no binary.
    output_.mode = radio > 0 ? radio : 0;
    auto parse16 = [&](uint32_t id, int32_t& value, const char* message) {
        const uint32_t parsed = ParseHex(f.Text(id));
        // FFFF is the largest value taken; 10000 is reported and the earlier value stays.
        if (parsed == UnknownValue || parsed > 0xFFFF)
            failure = message;
        else
            value = static_cast<int32_t>(parsed);
    };
    if (const uint32_t signature = ParseHex(f.Text(IdSignature)); signature == UnknownValue)
        failure = "@0000: Not hex";
    else
        output_.signature = static_cast<int32_t>(signature);
    parse16(IdDfuVendor, output_.dfuVendor, "DFU Vendor ID: Not hex or out of Range");
    parse16(IdDfuProduct, output_.dfuProduct, "DFU Product ID: Not hex or out of Range");
    parse16(IdDfuId, output_.dfuId, "DFU Product ID (DFU Mode): Not hex or out of Range");
    // The load address may use all 32 bits, so unlike the IDs it has no range test.
    if (const uint32_t address = ParseHex(f.Text(IdDfuLoadAddress)); address == UnknownValue)
        failure = "DFU Load Address: Not hex";
    else
        output_.dfuLoadAddress = static_cast<int32_t>(address);
    const std::string& version = f.Text(IdVersion);
    // An empty version is accepted and stored as empty.
    if (version.empty() || IsVersionText(version))
        output_.version = version.substr(0, 8);
    else
        failure = "Misformed Version Number (X.XXc)";
    for (auto [id, value, message] : {std::tuple{IdFill, &output_.fill, "Fill Pattern: Not hex"},
                                      std::tuple{IdSplitAddress, &output_.splitAddress, "Split Addr: Not hex"}}) {
        const uint32_t parsed = ParseHex(f.Text(id));
        // Only text that is not hex is refused here. A number that is too large loses its upper
        // digits when stored, so 12345 becomes 2345.
        if (parsed == UnknownValue) {
            failure = message;
            continue;
        }
        *value = static_cast<int32_t>(parsed & 0xFFFF);
        f.SetText(id, HexString4(parsed));
    }

    std::string status;
    // The order of the branches sets the priority. A bad field hides everything else, and mode 0
    // comes before trace, so no warning is raised when no binary was asked for. Every branch sets
    // outputWarning_, so no old value survives a check.
    if (!failure.empty()) {
        outputWarning_ = true;
        status = failure;
    } else if (output_.mode == 0) {
        outputWarning_ = false;
        status = "No binary created!";
    } else if (f.Selection(IdDebugTrace) >= 2) {
        outputWarning_ = true;
        status = "WARNING: TRACE ENABLED, NO BIN CREATED";
    } else if (output_.signature == 0x4B45 && output_.fill == 0xFFFF && output_.mode == 1) {
        outputWarning_ = false;
        status = "Standard binary file!";
    } else {
        outputWarning_ = true;
        status = "WARNING: NOT A STANDARD BIN FILE";
    }
    f.SetText(IdOutputStatus, status);
}

} // namespace qor
