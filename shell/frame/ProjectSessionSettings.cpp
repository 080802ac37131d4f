#include "shell/frame/ProjectSessionSettings.h"

#include "buildsys/MapFileReader.h"
#include "buildsys/QspiSramConfig.h"
#include "common/Key128.h"
#include "common/Paths.h"
#include "debug/session/SessionKeyCheck.h"
#include "programmer/BoardList.h"
#include "project/ProjectConfiguration.h"
#include "project/ProjectFileList.h"

namespace qor {

namespace {
// The fuses the project sets for a QORB7x0: PLL Fast, WatchDog, USB Xtal, SECURITY, WatchDog
// Min Timer and Max Timer.
constexpr size_t PllFastFuse = 0;
constexpr size_t WatchdogFuse = 1;
constexpr size_t UsbXtalFuse = 2;
constexpr size_t SecurityFuse = 3;
constexpr size_t MinTimerFuse = 4;
constexpr size_t MaxTimerFuse = 5;

// The chip's configuration options as the linked image's fuse word carries them; the QORB730
// has no USB crystal option, so it stays off there.
B7x0ConfigOptions B7x0Options(const ProjectConfiguration& config) {
    const auto& fuses = config.Fuses;
    B7x0ConfigOptions options;
    options.first = fuses[PllFastFuse] != 0;
    options.second = fuses[WatchdogFuse] != 0;
    options.third = fuses[UsbXtalFuse] != 0 && config.Profile.Cpu().chipId != ChipIdQorB730;
    options.fourth = static_cast<unsigned>(fuses[MinTimerFuse]) & 7u;
    options.fifth = static_cast<unsigned>(fuses[MaxTimerFuse]) & 7u;
    return options;
}
} // namespace

bool ProjectHasCSources(const ProjectFileList& files) {
    for (size_t i = 0; i < files.Size(); ++i)
        if (files[i].kind == FileKind::C && !files[i].ignored)
            return true;
    return false;
}

DebugSessionSettings ProjectSessionSettings(const ProjectConfiguration& config, const std::string& imagePath,
                                            const std::string& projectFolder, const TrapSettings& traps,
                                            const BoardList* boards) {
    DebugSessionSettings settings;
    settings.profile = config.Profile;
    settings.files = {imagePath, projectFolder};
    settings.qorcStartAddress = static_cast<uint32_t>(config.Code);
    // An embedded image whose header gives the code start in its own word (kind 2) starts the
    // application there.
    if (!config.EmbeddedImage.empty()) {
        settings.startMode = config.ImageHeader[ImageHeaderField::Kind];
        settings.startModeAddress = static_cast<uint32_t>(config.ImageHeader[ImageHeaderField::Code]);
    }
    // A stack given by its size hangs below its top; otherwise the address is its limit.
    settings.xdataStackByTopAndSize = config.StackBySize != 0;
    settings.xdataStackTop = static_cast<uint32_t>(config.XdataStack);
    // The link placed the stack, and only the IDE run that linked keeps that top in its
    // configuration: a reopened project, or one built headless, still holds what the user
    // entered. The map beside the image names where the stack of this very image begins.
    MapFileReader map;
    map.Read(PathWithoutExtension(imagePath) + ".mp");
    if (map.XdataStackStart() != 0)
        settings.xdataStackTop = map.XdataStackStart();
    settings.xdataStackSize = static_cast<uint32_t>(config.StackSize);
    settings.xdataStackBottom = static_cast<uint32_t>(config.XdataStack);
    settings.iramStackGuard = static_cast<uint32_t>(config.IramStackLimit);
    Key128 key;
    if (key.Parse(config.AesKeyText))
        settings.aesKey = SessionKeyFromBytes(key.Bytes());
    settings.securedBinary = config.Fuses[SecurityFuse] != 0;
    settings.b7x0 = B7x0Options(config);
    settings.traps = traps;
    settings.boardName = config.BoardName.empty() ? config.BoardLegacyName : config.BoardName;
    const BoardDefinition* board =
        boards && !settings.boardName.empty() ? boards->FindBoard(settings.boardName) : nullptr;
    if (board) {
        settings.boardFlashDevice = board->CacheFlashDevice();
        settings.boardQspi = board->QspiSettings();
    }
    const BoardQspiSettings* qspi = board ? &settings.boardQspi : nullptr;
    settings.qspiSramWord = QspiSramConfigWord(config.Profile, qspi, nullptr);
    settings.qspiSramPart = QspiSramFamily(qspi);
    settings.traceActive = config.TraceEnabled != 0;
    return settings;
}

} // namespace qor
