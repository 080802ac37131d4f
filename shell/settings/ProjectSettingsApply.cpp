// The apply reads every page into a copy of the configuration. A failed check records its
// message and leaves that copy's field as it was; the checks go on, so that only the last
// failure is reported. The copy replaces the configuration only when nothing failed.
#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SemicolonLists.h"
#include "common/TextHelpers.h"
#include "project/ConfigurationCommit.h"
#include "shell/settings/ProjectSettings.h"
#include "shell/settings/ProjectSettingsText.h"

#include <algorithm>

namespace qor {

using namespace settings;

namespace {

// A 16-bit field keeps its stored value when the page shows it unchanged (a stored -1 shows as
// "FFFF" and must not turn into 0xFFFF).
int32_t Keep16(int32_t stored, int32_t shown) {
    // Only the low 16 bits are compared. With -1 stored, a shown 0xFFFF gives -1 back, while a
    // shown 0x1234 replaces it.
    return (stored & 0xFFFF) == (shown & 0xFFFF) ? stored : shown;
}

// Empty or "----" is "Auto Locate" (-1); otherwise the hex value, or the marker when invalid.
uint32_t AutoOrHex(const std::string& text) {
    // The two special results mean different things: all ones is a valid choice, UnknownValue a
    // typing error. Callers must test for UnknownValue before they check ranges.
    return text.empty() || text == "----" ? 0xFFFFFFFFu : ParseHex(text);
}

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// Six characters leave room for at least one between prefix and ending: "Liba.a" passes, "Lib.a"
// does not. The prefix must open the entry, so "out\Liba.a" is refused too.
bool IsLibraryName(const std::string& entry) {
    return entry.size() >= 6 && AsciiUpperCopy(entry.substr(0, 3)) == "LIB" &&
           AsciiUpperCopy(entry.substr(entry.size() - 2)) == ".A";
}

bool IsCacheMemory(int kind) {
    return kind == MemoryKind::Sram || kind == MemoryKind::Sdram || kind == MemoryKind::DdrSdram ||
           kind == MemoryKind::Nor || kind == MemoryKind::QspiSram || kind == MemoryKind::QspiNor;
}

} // namespace

// Each call overwrites the one before. errorPending_ is what stops the commit, so a check that
// records nothing here lets the copy through.
void ProjectSettings::RecordSettingsError(std::string text, uint32_t control) {
    errorPending_ = true;
    errorText_ = std::move(text);
    errorControl_ = control;
}

void ProjectSettings::ShowSettingsError() {
    if (!errorPending_)
        return;
    const int page = form_->PageOf(errorControl_);
    // A control that lies on no page, or on a page without a tab, leaves the current page as it
    // is.
    if (page >= 0) {
        const int tab = TabOfPage(page, chipTabPresent_);
        if (tab >= 0) {
            currentPage_ = page;
            currentTab_ = tab;
        }
    }
    // The page is shown before the focus is set, so that the control is there to receive it. An
    // empty text moves the focus without a message box.
    ShowCurrentPage();
    form_->focus = errorControl_;
    form_->selectAllOf = errorControl_;
    if (!errorText_.empty())
        services_.prompt.MessageBox(errorText_, "", PromptButtons::Ok, PromptIcon::Warning);
}

// Entries are stored as typed, with their variables unexpanded; the expanded absolute path serves
// only the check. A missing folder still enters the list, which is harmless because the recorded
// error discards the whole copy. An empty field becomes the fallback, and the resulting list is
// written back to the field.
void ProjectSettings::ApplyFolders(uint32_t field, std::vector<std::string>& folders, const std::string& fallback) {
    const std::string& projectDir = model_.State().ProjectDir;
    std::vector<std::string> entries;
    SplitSemicolonList(form_->Text(field), entries);
    folders.clear();
    for (const std::string& entry : entries) {
        folders.push_back(entry);
        const std::string folder = PathMakeAbsolute(projectDir, model_.Variables().Expanded(entry));
        if (!services_.files.IsFolder(folder))
            RecordSettingsError(entry + "(" + folder + "): Invalid path", field);
    }
    if (folders.empty())
        folders.push_back(fallback);
    form_->SetText(field, JoinSemicolonList(folders));
}

// Reads the Link page's addresses into the copy. XDATA must come before the stack, whose top takes
// its page from it, and ApplyChipPages may replace Code later.
void ProjectSettings::ApplyMemoryMap(ProjectConfiguration& c) {
    SettingsForm& f = *form_;
    c.XdataAfterCode = f.Checked(IdXdataAfterCode) ? 1 : 0;
    c.StackBySize = f.Checked(IdStackBySize) ? 1 : 0;

    const uint32_t idata = AutoOrHex(f.Text(IdIdata));
    const uint32_t codeHigh = AutoOrHex(f.Text(IdCodeHigh));
    // The two addresses are stored together or not at all: an error in one leaves both as they
    // were. "----" passes the range test as all ones and is stored as -1, "17" is refused and "18"
    // is the lowest address taken.
    if (idata == UnknownValue)
        RecordSettingsError("Invalid Hex number", IdIdata);
    else if (idata != 0xFFFFFFFFu && (idata < 0x18 || idata > 0xFF))
        RecordSettingsError("IDATA address out of range [18-FF])", IdIdata);
    else if (codeHigh == UnknownValue)
        RecordSettingsError("Invalid Hex number", IdCodeHigh);
    else {
        c.IdataStart = static_cast<int32_t>(idata);
        c.CodeHighStart = static_cast<int32_t>(codeHigh);
    }

    uint32_t code = ParseHex(f.Text(IdCode));
    // On Cxxx chips the page makes up the bits above the low 16: page C0 and address 400 give
    // 0xC00400. An invalid page invalidates the whole address.
    if (c.Profile.IsCxxx() && code != UnknownValue) {
        const uint32_t page = ParseHex(f.Text(IdCodePage));
        code = page == UnknownValue ? UnknownValue : (code | page << 16);
    }
    if (code == UnknownValue)
        RecordSettingsError("Invalid Hex number", IdCode);
    else {
        // Code holds the address itself, while CodeSetting holds -1 to remember that the default
        // was chosen.
        c.Code = static_cast<int32_t>(code);
        c.CodeSetting = f.Checked(IdCodeUseDefault) ? -1 : static_cast<int32_t>(code);
    }

    // While XDATA follows the code, both fields are skipped and the stored address stays.
    // Otherwise page C1 and offset 2000 give 0xC12000.
    if (!f.Checked(IdXdataAfterCode)) {
        const uint32_t page = ParseHex(f.Text(IdXdataPage));
        const uint32_t offset = ParseHex(f.Text(IdXdata));
        if (page == UnknownValue)
            RecordSettingsError("Invalid Hex number", IdXdataPage);
        else if (offset == UnknownValue)
            RecordSettingsError("Invalid Hex number", IdXdata);
        else
            c.Xdata = static_cast<int32_t>(page << 16 | (offset & 0xFFFF));
    }

    // Only the chosen one of size and top is read, so the other keeps its stored value and bad
    // text in its field raises no error.
    if (c.StackBySize) {
        const uint32_t size = ParseHex(f.Text(IdStackSize));
        if (size == UnknownValue)
            RecordSettingsError("Invalid Hex number", IdStackSize);
        else
            c.StackSize = static_cast<int32_t>(size & 0xFFFF);
    } else {
        // The top is typed as 16 bits and joined to the page of the XDATA address set above: with
        // Xdata at 0xC12000 a top of 3FFF gives 0xC13FFF.
        const uint32_t top = ParseHex(f.Text(IdStackTop));
        if (top == UnknownValue)
            RecordSettingsError("Invalid Hex number", IdStackTop);
        else
            c.XdataStack = static_cast<int32_t>((static_cast<uint32_t>(c.Xdata) & 0xFFFF0000u) | (top & 0xFFFF));
    }
}

// All or nothing: the first bad entry records its error and returns with the copy's list
// untouched. The search uses the copy's library folders, so ApplyFolders must have filled them
// before.
void ProjectSettings::ApplyLibraries(ProjectConfiguration& c) {
    std::string text = form_->Text(IdLibraries);
    // Blanks go everywhere, inside names too, so "Lib a.a" is read as "Liba.a".
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    std::vector<std::string> libraries;
    const UserVariables& variables = model_.Variables();
    const PathContext context{[&variables](const std::string& t) { return variables.Expanded(t); },
                              model_.State().ProjectDir};
    size_t start = 0;
    // A semicolon at the end adds no entry, because start then equals the length: "Liba.a;" ends
    // with start at 7. An empty entry between two semicolons is refused as an invalid name.
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = Replaced(text.substr(start, end - start), '/', '\\');
        start = end + 1;
        if (!IsLibraryName(entry)) {
            RecordSettingsError(entry + ": Invalid library name", IdLibraries);
            return;
        }
        // The search works on its own copy, and the list keeps the entry as typed, apart from
        // blanks and slashes.
        std::string found = entry;
        if (!FindFileInDirectories(c.LibraryFolders, found, nullptr, context)) {
            RecordSettingsError(entry + ": Cannot find library file", IdLibraries);
            return;
        }
        libraries.push_back(entry);
    }
    // A changed order counts as a change as well. The flag is a member, not part of the copy, so
    // the caller must restore it when the apply fails.
    if (libraries != c.Libraries)
        librariesChanged_ = true;
    c.Libraries = libraries;
    c.LibrariesAsRead = libraries;
}

// Needs TargetDir in place, since the library path is built on it. It sets LibraryMode, which
// ApplyChipPages tests afterwards.
void ProjectSettings::ApplyAdvanced(ProjectConfiguration& c) {
    SettingsForm& f = *form_;
    const ProjectState& state = model_.State();
    c.LibraryMode = LibraryModeValue();
    std::string library = f.Text(IdLibraryFile);
    if (library.empty())
        library = "Lib" + state.ProjectName + ".a";
    // The name is checked, not the folder: a configuration made from another one keeps its
    // library in the other one's folder, shown as "..\build\Libdemo.a".
    if (!HasPrefixNoCase(PathFileName(library), "Lib"))
        RecordSettingsError("Library files should start with 'Lib'", IdLibraryFile);
    else
        c.LibraryFile = PathMakeAbsolute(c.TargetDir, PathWithoutExtension(library) + ".a");

    // The points are dropped and the rest is read as hex: "1.02" becomes "102" and is stored as
    // 0x102. Only the low four hex digits are kept.
    std::string version = f.Text(IdLibraryVersion);
    version.erase(std::remove(version.begin(), version.end(), '.'), version.end());
    // A version that is not hex is refused on its field rather than stored as the parser's
    // marker value, which would show as a version nobody typed.
    if (const uint32_t parsed = ParseHex(version); parsed == UnknownValue)
        RecordSettingsError("Invalid Hex number", IdLibraryVersion);
    else
        c.LibraryVersion = static_cast<int32_t>(parsed & 0xFFFF);

    c.FixedSizeBootloader = f.Checked(IdFixedBootloader) ? 1 : 0;
    if (const uint32_t size = ParseHex(f.Text(IdBootloaderSize)); size == UnknownValue)
        RecordSettingsError("Invalid Hex number", IdBootloaderSize);
    else
        c.BootloaderSize = static_cast<int32_t>(size);
    if (const uint32_t start = ParseHex(f.Text(IdProtectedStart)); start == UnknownValue)
        RecordSettingsError("Invalid Hex number", IdProtectedStart);
    else
        c.ProtectedAreaStart = static_cast<int32_t>(start);
    // The limits apply to the copy's values, so a field that did not parse is judged by its stored
    // value. A size of 0x400 is refused and 0x401 taken; a size with the top bit set turns
    // negative and is refused as well.
    if (c.FixedSizeBootloader) {
        if (c.BootloaderSize <= 0x400)
            RecordSettingsError("Bootsize should be > 0x0400", IdBootloaderSize);
        else if (c.ProtectedAreaStart > 0x400)
            RecordSettingsError("Protected Area Start should be <= 0x0400", IdProtectedStart);
    }
}

void ProjectSettings::ApplyChipPages(ProjectConfiguration& c) {
    SettingsForm& f = *form_;
    const TargetProfile& p = c.Profile;
    // The memory checks need external memory to be in use, so a library and the other chip
    // families skip them.
    if (p.IsCxxx() && c.LibraryMode == 0) {
        if (p.kindA == MemoryKind::Sdram) {
            const uint32_t config = p.sdramConfig;
            // The row and column settings give a power of two to compare with sizeA, itself an
            // exponent. A configuration of 6 gives 2 + 21 + 1 = 24, so sizeA must be 24.
            const unsigned exponent = (config & 3) + 21 + ((config >> 2) & 3);
            if (int(exponent) != p.sizeA)
                RecordSettingsError("Size resulting from SDRAM Row/Column Configuration (" +
                                        PowerOfTwoSizeText(exponent) + ")\r\ndoes not match SDRAM Memory Size (" +
                                        PowerOfTwoSizeText(unsigned(std::max(p.sizeA, 0))) + ")",
                                    IdSizeA);
        }
        if (p.codeMapping == CodeMappingCache) {
            // In cache mapping the device that comes first in the page order must hold a kind of
            // memory the cache can use: B when portBFirst is set, otherwise A.
            const bool bFirst = p.portBFirst;
            if (!IsCacheMemory(bFirst ? p.kindB : p.kindA))
                RecordSettingsError(std::string("Memory on Device ") + (bFirst ? 'B' : 'A') +
                                        " not suitable for Cache Mode.\r\nPlease check Page Order.",
                                    IdPageOrder);
        }
    }

    std::string image = Replaced(f.Text(IdImageFile), '/', '\\');
    if (image.empty()) {
        c.EmbeddedImage.clear();
        c.ImageHeader = {};
        // Without an image the code address comes from the setting, with 0x400 for the default.
        // This replaces the Code that ApplyMemoryMap read from the field, so it has to run after
        // it.
        c.Code = c.CodeSetting == -1 ? 0x400 : c.CodeSetting;
    } else {
        const std::string path = PathMakeAbsolute(model_.State().ProjectDir, image);
        const std::array<int32_t, 4> header = services_.imageCheck.ReadImageHeader(path, c.Profile, false);
        // A header of four zeros means the image could not be used. The error has an empty text,
        // so the field gets the focus without a message from here.
        if (header == std::array<int32_t, 4>{})
            RecordSettingsError("", IdImageFile);
        else {
            c.EmbeddedImage = path;
            c.ImageHeader = header;
        }
    }

    // Asks only when the fuse was on and is now unticked. A No keeps the stored value and lets the
    // apply go on.
    if (!f.Checked(IdPllFast) && c.Fuses[0] != 0) {
        if (services_.prompt.MessageBox(
                "Do you want to switch off PLL fast?\nThis is not compliant with KELVO library.", "",
                PromptButtons::YesNo, PromptIcon::Question) == PromptYes)
            c.Fuses[0] = 0;
    } else {
        c.Fuses[0] = f.Checked(IdPllFast) ? 1 : 0;
    }
    c.Fuses[1] = f.Checked(IdWatchdog) ? 1 : 0;
    c.Fuses[2] = f.Checked(IdUsbXtal) ? 1 : 0;
    c.Fuses[3] = f.Checked(IdSecurity) ? 1 : 0;
    // A list with no selection returns a negative row, which must not be stored; the old value
    // stays.
    if (f.Selection(IdWatchdogMin) >= 0)
        c.Fuses[4] = f.Selection(IdWatchdogMin);
    if (f.Selection(IdWatchdogMax) >= 0)
        c.Fuses[5] = f.Selection(IdWatchdogMax);
    const int option = f.RadioIndex(DebugOptionRadios);
    // Only the two low bits belong to the radios. A stored 0x0D with option 2 becomes 0x0C | 2 =
    // 0x0E.
    c.DebugOption = (c.DebugOption & ~3) | (option == 1 ? 1 : option == 2 ? 2 : 0);
    c.AesKeyText = f.Text(IdAesKey);
}

// Detects changes, asks if told to, fills the copy page by page, then either shows the error or
// commits. It returns false after a No, a failed check or a failed commit, and callers must then
// stay on the current configuration.
bool ProjectSettings::ValidateAndApplySettings(bool askFirst) {
    // Cleared before the detection, which sets them again; they decide further down which build
    // results are deleted.
    cObjectsStale_ = asmObjectsStale_ = outputStale_ = false;
    if (!DetectSettingsChanges())
        return true;
    if (askFirst && services_.prompt.MessageBox("Selected configuration is changed and will be saved.\nContinue?", "",
                                                PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
        return false;

    SettingsForm& f = *form_;
    const ProjectState& state = model_.State();
    // Change detection may have stopped before the Output page's fields were parsed.
    CheckOutputPage();
    model_.SetCurrentConfigName(state.CurrentConfigName);
    ProjectConfiguration c = model_.Configuration();
    // ApplyLibraries changes this member directly, so its old value is kept for both failure
    // paths.
    const bool librariesChangedBefore = librariesChanged_;
    errorPending_ = false;

    std::string destination = Replaced(Replaced(f.Text(IdDestination), '/', '\\'), ' ', '_');
    // Comes first because the HEX file and library paths below are made absolute against it.
    c.TargetDir = SettingsAbsoluteFolder(destination, state.ProjectDir);

    // The list's item data is the row in the chip table. With nothing selected the working profile
    // keeps its chip.
    if (const int row = f.SelectedData(IdChip); row >= 0)
        workProfile_.cpu = &ChipClasses()[size_t(row)];
    c.Profile = workProfile_;
    c.TargetProfileText = FormatTargetProfile(workProfile_);
    c.BoardName = workBoard_ ? workBoard_->name : std::string();
    c.BoardLegacyName = workBoard_ ? workBoard_->legacyName : std::string();
    // The target text is the board's name, its legacy name if that is empty, or the profile text
    // when no board is chosen.
    c.TargetText = workBoard_ ? (c.BoardName.empty() ? c.BoardLegacyName : c.BoardName) : c.TargetProfileText;

    const int debugTrace = f.Selection(IdDebugTrace);
    c.TraceEnabled = debugTrace >= 2 ? 1 : 0;
    ApplyFolders(IdIncludeFolders, c.IncludeFolders, "$(IncDir)");
    ApplyFolders(IdLibraryFolders, c.LibraryFolders, "$(LibDir)");
    c.UserDefinitions = SplitUserDefinitions(f.Text(IdUserDefinitions));

    c.DebugEnabled = debugTrace >= 1 ? 1 : 0;
    if (const int level = f.RadioIndex(COptimizerRadios); level >= 0)
        c.COptimizationLevel = level;
    c.ShowOriginalCode = f.Checked(IdShowOriginalCode) ? 1 : 0;
    c.DisableCWarnings = f.Checked(IdDisableCWarnings) ? 1 : 0;
    if (const int level = f.RadioIndex(AsmWarningRadios); level >= 0)
        c.AsmWarningLevel = level;

    // An empty field takes the project name. Blanks become '_' and the extension is replaced, so
    // "my app.bin" ends up as "my_app.hex" in the target folder.
    std::string hex = Replaced(f.Text(IdHexFile), '/', '\\');
    if (hex.empty())
        hex = state.ProjectName;
    hex = Replaced(hex, ' ', '_');
    c.HexFile = PathMakeAbsolute(c.TargetDir, PathDirectory(hex) + PathBaseName(hex) + ".hex");

    // The order is fixed: the chip pages read the library mode set by ApplyAdvanced and overwrite
    // the code address set by ApplyMemoryMap.
    ApplyMemoryMap(c);
    ApplyLibraries(c);
    ApplyAdvanced(c);
    ApplyChipPages(c);

    const OutputValues& o = output_;
    c.FirmwareSignature = Keep16(c.FirmwareSignature, o.signature);
    c.FirmwareVersion = o.version.substr(0, 8);
    c.FillPattern = Keep16(c.FillPattern, o.fill);
    c.OutputFileMode = o.mode;
    c.SplitAddress = Keep16(c.SplitAddress, o.splitAddress);
    c.DfuVendorId = Keep16(c.DfuVendorId, o.dfuVendor);
    c.DfuProductId = Keep16(c.DfuProductId, o.dfuProduct);
    c.DfuId = Keep16(c.DfuId, o.dfuId);
    c.DfuLoadAddress = o.dfuLoadAddress;

    // The copy is dropped here, while the form keeps the user's entries so that the marked field
    // can be corrected.
    if (errorPending_) {
        librariesChanged_ = librariesChangedBefore;
        ShowSettingsError();
        errorPending_ = false;
        return false;
    }
    // Read before the copy is moved into the commit, after which c must not be used.
    const bool trace = c.TraceEnabled != 0;
    if (!CommitConfiguration(model_, services_, std::move(c))) {
        librariesChanged_ = librariesChangedBefore;
        return false;
    }
    services_.debugger.ShowTraceTab(trace);
    // Build results are touched only after the commit succeeded, so a failed save deletes no
    // object or HEX file.
    results_.ClearBuildCurrent();
    if (cObjectsStale_)
        results_.DeleteCObjects();
    if (asmObjectsStale_)
        results_.DeleteAsmObjects();
    if (outputStale_)
        results_.DeleteHexFile();
    LoadSettingsIntoControls();
    return true;
}

} // namespace qor
