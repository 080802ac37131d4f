// The device programmer's engine lent to the debug session start: a QORCxxx cache project's
// application is programmed into its board's external flash over the session's link, with the
// main window's status bar and boxes and the debugger's stop question. It also holds the
// flash-device catalogue the start and its target access read the board's QSPI device from,
// so that catalogue lives as long as the sessions that keep it.
#pragma once
#include "debug/session/CacheFlashProgrammerIf.h"
#include "programmer/BoardList.h"
#include "programmer/FlashDebugIf.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/ProgrammerQspiCatalog.h"

#include <string>

namespace qor {

class SessionCacheFlash : public CacheFlashProgrammerIf {
public:
    // `frame` (the main window), `comIf` (the debugger's link callback) and `boards` must
    // outlive the object; `driverFolder` is the installation's flash-driver folder.
    SessionCacheFlash(PromptIf& frame, CQorComIf& comIf, const BoardList& boards, std::string driverFolder);

    // The port the next session links on; the flash is connected with it.
    void SetPort(const FlashDebugPort& port) { port_ = port; }
    QspiCatalogIf& Catalog() { return catalog_; }

    // The settings' board by its name, the settings' catalogue (the start has read it) and the
    // QORCxxx start address, whose bank holds the image's length.
    bool ProgramCacheFlash(TargetAccess& access, const ProgramImage& image, const DebugSessionSettings& settings,
                           std::string& error) override;

private:
    PromptIf& frame_;
    CQorComIf& comIf_;
    const BoardList& boards_;
    std::string driverFolder_;
    FlashDebugPort port_;
    FlashDriverSet drivers_;
    ProgrammerQspiCatalog catalog_;
};

} // namespace qor
