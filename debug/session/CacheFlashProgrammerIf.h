// Programming the application of a QORCxxx cache project into its board's external flash when
// a debug session starts. The device programmer's engine does it; this folder cannot see that
// engine, so the program hands the session start an implementation in its settings.
#pragma once
#include <string>

namespace qor {

class ProgramImage;
class TargetAccess;
struct DebugSessionSettings;

class CacheFlashProgrammerIf {
public:
    virtual ~CacheFlashProgrammerIf() = default;

    // Programs `image` into the flash of the settings' board over the access's link. True when
    // the image is in the flash: programmed and verified, or found there already and kept at
    // the user's word. False with the reason in `error`; nothing is shown.
    virtual bool ProgramCacheFlash(TargetAccess& access, const ProgramImage& image,
                                   const DebugSessionSettings& settings, std::string& error) = 0;
};

} // namespace qor
