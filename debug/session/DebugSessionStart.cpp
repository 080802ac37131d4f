// Starting a project debug session and loading the application; running it to main is in
// DebugSessionRunToMain.cpp.
#include "debug/session/DebugSessionStart.h"

#include "buildsys/ProgramImage.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "debug/info/CBuild.h"
#include "debug/link/MSComm.h"
#include "debug/session/DebugSessionHostIf.h"
#include "debug/session/KyvSessionHostIf.h"
#include "debug/target/TargetAccess.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace qor {
namespace {

// Ends with an empty line because PrepareQorc appends the memory in use.
constexpr const char* CacheRestrictions =
    "Debugging of CACHE Project, several restrictions apply:\r\n- Only 3 Breakpoints supported\r\n- Breakpoints "
    "will stop after instruction and may trigger\r\n  unexpectedly when placed after jump or ret statements.\r\n- "
    "Prefer placing Breakpoints in Listfile for this reason!\r\n\r\n";
constexpr const char* NeedsBoard =
    "Debugging of QORCxxx CACHE Project requires proper Board Selection in Settings Dialog";
constexpr const char* NoDrivers = "No Flash Device Drivers found";
constexpr const char* NoFlashEngine = "External flash programming is not available in this build";

// QSPI NOR counts as flash too, which RunsFromExternalRam relies on.
bool IsFlash(int kind) {
    return kind == MemoryKind::Nor || kind == MemoryKind::Nand || kind == MemoryKind::QspiNor;
}

// The error code overload does not throw, so a missing or unreadable path simply gives false, as
// does a folder.
bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(PathToFileSystem(path), ignored);
}

} // namespace

// Only references are kept, so all five objects must outlive this one. The settings are copied in
// later by SetSettings and must be there before a start.
DebugSessionStart::DebugSessionStart(CBuild& build, TargetAccess& access, PromptIf& prompt, KyvSessionHostIf& bar,
                                     DebugSessionHostIf& host)
    : build_(build), access_(access), prompt_(prompt), bar_(bar), host_(host) {}

MSComm& DebugSessionStart::Link() {
    return access_.Link();
}

void DebugSessionStart::Tell(const std::string& text, const char* caption) {
    prompt_.MessageBox(text, caption, PromptButtons::Ok, PromptIcon::None);
}

void DebugSessionStart::Status(const char* text) {
    prompt_.SetStatusText(text);
}

// Flash in either place rules it out, and without flash `kindA` alone decides: Sram as `kindA`
// with Nor as `kindB` gives false.
bool DebugSessionStart::RunsFromExternalRam() const {
    const TargetProfile& profile = settings_.profile;
    if (IsFlash(profile.kindA) || IsFlash(profile.kindB))
        return false;
    return profile.kindA == MemoryKind::Sram || profile.kindA == MemoryKind::Sdram ||
           profile.kindA == MemoryKind::QspiSram;
}

// The debug information comes first, then the QORCxxx preparation, the link to the chip and the
// load, which itself goes on to main. Each step that fails has shown its reason, and the ones
// after it are not tried.
bool DebugSessionStart::StartDebugSession() {
    // Left set from an earlier start, it would make LoadApplication skip the download.
    imageInFlash_ = false;
    // A session that cannot start is ended by the caller, which toggled it on.
    if (!build_.LoadDebugFile(settings_.files)) {
        Tell("ERROR: cannot find debug file");
        return false;
    }
    build_.RelocateBreakpoints();
    // Also without Wyx programs: the list must not keep an earlier build's.
    bar_.FillWyxProgramCombo();
    bar_.ResetDebugState();
    build_.ValidateBreakpoints();
    host_.SelectFunction("main");
    // Runs before InitTarget, so the QSPI parameters are already with `access_` when the bar
    // prepares the chip.
    if (settings_.profile.IsCxxx() && !PrepareQorc())
        return false;
    Status("Starting target...");
    if (!host_.InitTarget()) {
        Status("Ready");
        return false;
    }
    position_.currentLine = -1;
    return LoadApplication();
}

// Hands the QSPI SRAM word to `access_`, programs the flash of a cache project that does not run
// from external RAM, and looks up the QSPI NOR device. False ends the start before the chip is
// linked through the bar.
bool DebugSessionStart::PrepareQorc() {
    const TargetProfile& profile = settings_.profile;
    if (profile.kindA == MemoryKind::QspiSram)
        access_.SetQspiSram(settings_.qspiSramWord, settings_.qspiSramPart);
    if (profile.codeMapping == CodeMappingCache) {
        std::string where = "Using external RAM";
        if (!RunsFromExternalRam()) {
            // The image is read afresh first, so ProgramCacheFlash finds one in `access_` and does
            // not write that of an earlier build.
            if (!LoadImage() || !ProgramCacheFlash())
                return false;
            where = "Using Flash: " + settings_.boardFlashDevice;
            // Set only after programming succeeded; LoadApplication then goes straight to the
            // steps after the download.
            imageInFlash_ = true;
        }
        if (!host_.WarningSeen(CacheProjectWarningKey)) {
            host_.MarkWarningSeen(CacheProjectWarningKey);
            Tell(CacheRestrictions + where);
        }
    }
    // The device lookup runs only for QSPI NOR as `kindB`; other configurations succeed here.
    return profile.kindB != MemoryKind::QspiNor || SelectQspiNorDevice();
}

QspiCatalogIf* DebugSessionStart::ScannedDriverCatalog() {
    QspiCatalogIf* catalog = settings_.qspiCatalog;
    std::string error;
    const std::string folder = catalog ? catalog->GetDriverFolder() : std::string();
    // A null catalog yields an empty folder, so the first test also keeps the scan from being
    // called through a null pointer.
    if (folder.empty() || !catalog->ScanTdfFolder(folder, error)) {
        Tell(error.empty() ? NoDrivers : error);
        return nullptr;
    }
    return catalog;
}

// Needs a board, because the device is looked up from the board's QSPI entries. The driver folder
// is scanned before the lookup.
bool DebugSessionStart::SelectQspiNorDevice() {
    if (settings_.boardName.empty()) {
        Tell("Please select a proper Board in Project Settings for debugging with QSPI NOR configuration");
        return false;
    }
    QspiCatalogIf* catalog = ScannedDriverCatalog();
    if (!catalog)
        return false;
    std::string error;
    std::shared_ptr<const QspiDeviceDescription> device = catalog->GetQspiDriverParameters(settings_.boardQspi, error);
    if (!device) {
        Tell(error.empty() ? NoDrivers : error);
        return false;
    }
    // The move leaves `device` empty, so it cannot be used after this call.
    access_.SetQspiDevice(std::move(device), settings_.boardQspi.dualQspi, settings_.boardQspi.qspiSingleBit, catalog);
    return true;
}

// Also callable from outside, so it checks everything itself: board, drivers, engine, then image.
// Nothing is written until all four are there.
bool DebugSessionStart::ProgramCacheFlash() {
    if (settings_.boardName.empty()) {
        Tell(NeedsBoard);
        return false;
    }
    // Only the success of the scan matters here; the engine receives the catalog pointer within
    // `settings_`.
    if (!ScannedDriverCatalog())
        return false;
    // Without the device programmer's engine nothing is written and the start ends.
    if (!settings_.cacheFlash) {
        Tell(NoFlashEngine);
        return false;
    }
    // Loads an image only when `access_` holds none; one already there is programmed as it is.
    if (!access_.ApplicationImage() && !LoadImage())
        return false;
    std::string error;
    if (!settings_.cacheFlash->ProgramCacheFlash(access_, *access_.ApplicationImage(), settings_, error)) {
        Tell(error.empty() ? "Programming external Flash failed" : error);
        return false;
    }
    return true;
}

// Reads the HEX file into a local image and hands it over only when both checks pass, so a failure
// leaves the image `access_` already had.
bool DebugSessionStart::LoadImage() {
    auto image = std::make_unique<ProgramImage>();
    std::string error;
    const std::string& path = settings_.files.imagePath;
    if (!image->LoadHexFile(path, error)) {
        Tell("Error reading " + path + ":\r\n" + error);
        return false;
    }
    std::string message;
    // Patches the trace call sites, so it must come before the image is handed over: the words
    // downloaded, verified and later compared with the flash are the patched ones.
    if (!host_.CheckTraceImage(*image, message)) {
        Tell(message);
        return false;
    }
    // Ownership passes to `access_`; callers fetch the image back through ApplicationImage.
    access_.SetApplicationImage(std::move(image));
    return true;
}

// Returns true only when every block was verified. The pieces point into the words of `image`,
// which must stay alive and unchanged until the link has finished. An empty image makes no pieces
// and succeeds.
bool DebugSessionStart::WriteImage(const ProgramImage& image) {
    const std::span<const uint16_t> words = image.Words();
    const uint32_t start = image.Base();
    const uint32_t size = static_cast<uint32_t>(words.size());
    prompt_.SetProgressRange(0, static_cast<int>(size));
    // The blocks go to the link in one list, so it can keep several of them on the line.
    std::vector<MSComm::DownloadPiece> blocks;
    // The last piece takes what is left: 150 words become pieces of 64, 64 and 22 at offsets 0, 64
    // and 128.
    for (uint32_t offset = 0; offset < size; offset += LoadBlockWords)
        blocks.push_back({start + offset, words.data() + offset, std::min<uint32_t>(LoadBlockWords, size - offset)});
    // The result is the index of the first piece that failed, or the number of pieces when none
    // did. Progress counts whole blocks, so it is capped: three blocks would be 192, but 150 words
    // show 150.
    const size_t failed = Link().WriteVerifiedPieces(blocks, [&](size_t verified) {
        prompt_.SetProgressPosition(static_cast<int>(std::min<size_t>(verified * LoadBlockWords, size)));
    });
    if (failed < blocks.size()) {
        // The word that still differed when the verify found one, else the block.
        const MSComm::DownloadPiece& block = blocks[failed];
        uint32_t at = block.address;
        const uint32_t mismatch = Link().VerifyMismatchAddress();
        // The reported address is used only if it lies inside the failed block. For 64 words at
        // 0x10040 that is 0x10040 to 0x1007F; 0x10052 is shown as 0001:0052. Otherwise the start
        // of the block is shown.
        if (mismatch != UnknownValue && mismatch >= at && mismatch < at + static_cast<uint32_t>(block.count))
            at = mismatch;
        Tell("Load error at address: " + HexString4(at >> 16) + ":" + HexString4(at & 0xFFFF));
        prompt_.SetProgressPosition(0);
        Status("Ready");
        return false;
    }
    return true;
}

// Used by StartDebugSession and for loading again later, when `imageInFlash_` still holds what the
// last start found. After the download come main, the guard words and the configuration words,
// then the run.
bool DebugSessionStart::LoadApplication() {
    const TargetProfile& profile = settings_.profile;
    const bool qorc = profile.IsCxxx();
    position_.currentLine = -1;
    // Set up again here because a repeated load does not pass through StartDebugSession. The probe
    // word's value is not used.
    if (qorc && profile.kindB == MemoryKind::QspiNor) {
        access_.ConfigureQspiController(QspiControllerIo);
        access_.ReadMemoryWord(QspiProbeWord);
    }
    prompt_.SetProgressRange(0, 100);
    prompt_.SetProgressPosition(0);
    if (!imageInFlash_) {
        // A cache project in flash cannot be loaded by the download below. Arriving here without a
        // programmed flash always fails; the branches only choose the message.
        if (qorc && profile.codeMapping == CodeMappingCache && !RunsFromExternalRam()) {
            if (settings_.traceActive)
                Tell("Trace can not be used within QORCxxx CACHE Project");
            else if (!settings_.boardName.empty())
                Tell("Debugging of CACHE Projects not yet implemented\r\nUsing Flash: " + settings_.boardFlashDevice);
            else
                Tell(NeedsBoard);
            return false;
        }
        if (!LoadImage())
            return false;
        const ProgramImage& image = *access_.ApplicationImage();
        const uint32_t length = static_cast<uint32_t>(image.Length());
        // The limits themselves are still allowed: a length of 0x10000 passes on other chips,
        // 0x10001 does not.
        if (qorc ? length > QorcImageLimit : length > ImageLimit) {
            Tell(qorc ? "Attempting to load above 512k" : "Attempting to load above 64k");
            return false;
        }
        Status("Loading target with application program...");
        if (!WriteImage(image))
            return false;
    }
    // The recovery note is asked for only when this call downloaded something; with the image in
    // flash it would speak of an earlier download.
    Status(!imageInFlash_ && Link().Download().LastDownloadRecovered() ? MSComm::RecoveredLoadStatus : "Ready");
    host_.TraceTargetLoaded();
    access_.ArmBreakpoints(false);
    host_.SetApplicationLoaded(true);
    // Without main there is nothing to run to, so the loaded mark is taken back. Later failures
    // leave it set, as the application is in the target by then.
    if (!FindMain()) {
        host_.SetApplicationLoaded(false);
        return false;
    }
    if (!WriteGuardWords(false))
        return false;
    const B7x0ConfigOptions& options = settings_.b7x0;
    if (profile.IsB7x0() &&
        !Link().Flash().WriteConfigWords(options.first, options.second, options.third, options.fourth, options.fifth)) {
        Tell("Error writing the configuration words of the target");
        return false;
    }
    return RunToMain();
}

// Fills the `main` fields of `position_` only when file, line and address are all found and the
// file exists; a failure leaves the earlier values.
bool DebugSessionStart::FindMain() {
    int32_t line = -1;
    uint32_t address = 0;
    std::string file = build_.FindSymbolDefinition("main", line, address);
    if (file.empty()) {
        // An assembler program's main is a code label: its line comes from the line tables.
        for (const dbginfo::Symbol& symbol : build_.Info().Globals()) {
            // An IRAM symbol's value is a data address, so a variable called main must not be
            // taken for the code label.
            if (symbol.name == nullptr || std::string_view(symbol.name) != "main" || symbol.iram)
                continue;
            file = build_.SourceFileOfAddress(symbol.value, line, true, "");
            address = static_cast<uint32_t>(symbol.value);
            break;
        }
    }
    if (file.empty()) {
        Tell("Cannot find \"main\", no debug info available");
        return false;
    }
    // The debug information may name a source that has since been moved or deleted; this stops the
    // start before the run instead of after it.
    if (!FileExists(file)) {
        Tell("Cannot find file holding \"main\"\nPlease try \"Rebuild All \"");
        return false;
    }
    position_.mainFile = file;
    position_.mainLine = line;
    position_.mainAddress = address;
    return true;
}

// Writes the XDATA guard and, if configured, the IRAM guard before or after it. The first failed
// write skips the rest. With top 0xF000 and size 0x200 the limit is 0xEE00 and the guard lies at
// 0xEE04.
bool DebugSessionStart::WriteGuardWords(bool iramFirst) {
    const uint32_t limit = settings_.xdataStackByTopAndSize ? settings_.xdataStackTop - settings_.xdataStackSize
                                                            : settings_.xdataStackBottom;
    // Stored before the writes, so the address follows the settings even when the target does not
    // answer.
    position_.xdataGuardAddress = limit + GuardOffset;
    const uint32_t iram = settings_.iramStackGuard;
    bool ok = true;
    if (iramFirst && iram > 0)
        ok = Link().WriteIram(static_cast<uint16_t>(iram), GuardWord);
    ok = ok && Link().WriteWord(position_.xdataGuardAddress, GuardWord);
    if (!iramFirst && iram > 0)
        ok = ok && Link().WriteIram(static_cast<uint16_t>(iram), GuardWord);
    // A guard word that is not there would let the stack check report an overflow that never was.
    if (!ok)
        Tell("Cannot write the stack guard words, the target does not answer");
    return ok;
}

} // namespace qor
