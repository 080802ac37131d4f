#include "shell/ProjectSessionSettings.h"

#include "common/Key128.h"
#include "debug/session/SessionKeyCheck.h"
#include "project/ProjectConfiguration.h"

namespace qor {

namespace {
// The fuse the project sets for a secured chip (PLL Fast, WatchDog, USB Xtal, SECURITY, ...).
constexpr size_t SecurityFuse = 3;
} // namespace

DebugSessionSettings ProjectSessionSettings(const ProjectConfiguration& config, const std::string& imagePath,
                                            const std::string& projectFolder, const TrapSettings& traps) {
    DebugSessionSettings settings;
    settings.profile = config.Profile;
    settings.files = {imagePath, projectFolder};
    settings.qorcStartAddress = static_cast<uint32_t>(config.Code);
    // A stack given by its size hangs below its top; otherwise the address is its limit.
    settings.xdataStackByTopAndSize = config.StackBySize != 0;
    settings.xdataStackTop = static_cast<uint32_t>(config.XdataStack);
    settings.xdataStackSize = static_cast<uint32_t>(config.StackSize);
    settings.xdataStackBottom = static_cast<uint32_t>(config.XdataStack);
    settings.iramStackGuard = static_cast<uint32_t>(config.IramStackLimit);
    Key128 key;
    if (key.Parse(config.AesKeyText))
        settings.aesKey = SessionKeyFromBytes(key.Bytes());
    settings.securedBinary = config.Fuses[SecurityFuse] != 0;
    settings.traps = traps;
    settings.boardName = config.BoardName.empty() ? config.BoardLegacyName : config.BoardName;
    settings.traceActive = config.TraceEnabled != 0;
    return settings;
}

} // namespace qor
