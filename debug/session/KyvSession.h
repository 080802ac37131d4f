// A Kyv debug session as the debug bar runs it: linking the target and checking that it is the
// chip the program was built for, loading the stand-alone program image block by block with
// every word verified, starting it to its entry at 0x0400, and Kyv Reset with its reload rules.
// In project mode the build pane loads the application; the session only links and checks.
#pragma once
#include "common/TargetProfile.h"
#include "debug/session/KyvRunControl.h"
#include "debug/session/KyvSessionHostIf.h"

#include <cstdint>
#include <string>

namespace qor {

class CQorComIf;
class PromptIf;
class TargetAccess;

struct KyvSessionSettings {
    unsigned port = 1; // the COM port number, 1-based
    bool highBaud = false;
    unsigned linkOptions = 0;
    TargetProfile profile; // the project's (or the stand-alone program's) target
    bool projectMode = false;
    // The stand-alone program's listing; its image is the same name with ".bin". Empty: none.
    std::string listingPath;
};

class KyvSession {
public:
    static constexpr uint32_t EntryAddress = 0x400;
    static constexpr int BlockWords = 128;
    // Code mapping 5 loads through the cache window.
    static constexpr uint32_t CacheLoadBase = 0x80000000;
    // On QORCxxx chips the program continues in the next 16M-word page from this word on.
    static constexpr uint32_t QorcPageSplit = 0x8400;
    static constexpr uint32_t QorcPageStep = 0x1000000;
    // I/O 250 of a QORCxxx running from internal RAM: a low nibble of 0 or 0xE means the
    // program is gone after a reset.
    static constexpr uint8_t BootStateIo = 250;

    KyvSession(TargetAccess& access, KyvRunControl& run, PromptIf& prompt, KyvRunViewsIf& views, KyvSessionHostIf& host,
               CQorComIf* comIf);

    void SetSettings(const KyvSessionSettings& settings) { settings_ = settings; }
    const KyvSessionSettings& Settings() const { return settings_; }
    bool ProgramLoaded() const { return programLoaded_; }
    // Project mode: the project session start loads the application; Kyv Reset then offers to
    // load it again.
    void SetProgramLoaded(bool loaded) { programLoaded_ = loaded; }
    bool RegistersValid() const { return registersValid_; }

    bool StartTarget();
    bool InitTarget(bool checkIdentity);
    bool LoadProgram();
    bool StartLoadedProgram();
    void OnKyvReset();

private:
    bool CheckIdentity();
    bool Ask(const std::string& text, const char* caption);
    void Tell(const std::string& text, const char* caption = "");

    TargetAccess& access_;
    KyvRunControl& run_;
    PromptIf& prompt_;
    KyvRunViewsIf& views_;
    KyvSessionHostIf& host_;
    CQorComIf* comIf_;
    KyvSessionSettings settings_;
    bool programLoaded_ = false;
    bool registersValid_ = false;
};

} // namespace qor
