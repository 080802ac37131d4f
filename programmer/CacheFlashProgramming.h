// Programming the application of a Cxxx cache project into the board's external flash when a
// debug session starts: the board's flash (its QSPI device, found by its id, or its parallel
// flash) is programmed with the project's HEX image through the debug session's flash context,
// unless the flash already holds that image (its whole region sums as the image does) and the
// user keeps it. The QSPI controller is set up for the board's device on the session's target
// access first.
//
// The session start in debug/ cannot see this folder; SessionCacheFlash lends it this function.
#pragma once
#include "buildsys/ProgramImage.h"
#include "common/TargetProfile.h"
#include "programmer/BoardDefinition.h"
#include "programmer/FlashDebugIf.h"

#include <string>

namespace qor {

class TargetAccess;

inline constexpr const char* FirmwareInPlaceCaption = "Firmware in place";
inline constexpr const char* FirmwareInPlaceQuestion = "Image in external memory seems correct, upload again?";

struct CacheFlashRequest {
    MSComm* link = nullptr;
    // The main window (status line, status-bar progress, boxes) and the debugger's link callback.
    PromptIf* frame = nullptr;
    CQorComIf* comIf = nullptr;
    FlashDebugPort port;
    TargetProfile profile;
    const BoardDefinition* board = nullptr;
    std::string driverFolder;
    // The project's HEX image; programmed from its first address.
    const ProgramImage* image = nullptr;
    // The project's Cxxx start address; its bank (bits 16 to 19) holds the image's length words.
    uint32_t startAddress = 0;
    // With both: the access receives the board's QSPI device as `catalog` (already read, and
    // kept by the access) describes it and sets up its controller.
    TargetAccess* access = nullptr;
    QspiCatalogIf* catalog = nullptr;
};

// True when the image is in the flash (programmed and verified, or kept at the user's word).
// False with the reason in `error`; a programming that ran and failed gives its result line.
bool ProgramCacheFlash(const CacheFlashRequest& request, std::string& error);

} // namespace qor
