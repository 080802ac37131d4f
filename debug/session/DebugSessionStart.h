// The start of a project debug session, the build pane's part of it: loading the debug
// information, preparing QSPI and cache configurations of QORCxxx chips, linking the chip
// through the debug bar, loading the application image with every 64-word block verified,
// placing the stack guard words, checking the AES key of secured QORCxxx chips, and running
// the application to `main`, with the warnings about what looks wrong after the start-up code.
// The debug bar's Kyv Reset comes back here to load the application again or only to run it.
//
// External flash of QORCxxx cache projects is programmed by the device programmer's engine,
// which the program lends the start through its settings (CacheFlashProgrammerIf).
#pragma once
#include "debug/link/MonitorProtocol.h"
#include "debug/session/DebugSessionSettings.h"

#include <array>
#include <cstdint>
#include <string>

namespace qor {

class CBuild;
class DebugSessionHostIf;
class KyvSessionHostIf;
class MSComm;
class ProgramImage;
class PromptIf;
class TargetAccess;

// Where the session stands in the sources, shared with the run control.
struct DebugSessionPosition {
    std::string currentFile;
    int32_t currentLine = -1; // zero-based; -1: none
    std::string mainFile;
    int32_t mainLine = -1;
    uint32_t mainAddress = 0;
    // The XDATA stack's guard word, for the stack check; 0 before the first start.
    uint32_t xdataGuardAddress = 0;
};

// The address the application starts at: 0x400, on QORCxxx chips the project's start address,
// in start mode 2 the mode's own address when it lies above 0x400.
uint32_t SessionStartAddress(const DebugSessionSettings& settings);

// Once-per-project warning key of the QORCxxx cache restrictions.
inline constexpr const char* CacheProjectWarningKey = ":CacheProjectWarningSeen";

class DebugSessionStart {
public:
    static constexpr uint32_t DefaultStartAddress = 0x400;
    static constexpr int LoadBlockWords = 64;
    static constexpr uint32_t QorcImageLimit = 0x80000;
    static constexpr uint32_t ImageLimit = 0x10000;
    static constexpr uint16_t GuardWord = 0xCDCD;
    static constexpr uint32_t GuardOffset = 4;
    // I/O 168 of a QORCxxx after the start-up code, written from its value with these bits.
    static constexpr uint8_t RunControlIo = 168;
    static constexpr uint16_t RunControlBits[3] = {8, 4, 6};
    static constexpr uint8_t QspiControllerIo = 100;
    static constexpr uint32_t QspiProbeWord = 1024;

    DebugSessionStart(CBuild& build, TargetAccess& access, PromptIf& prompt, KyvSessionHostIf& bar,
                      DebugSessionHostIf& host);

    void SetSettings(const DebugSessionSettings& settings) { settings_ = settings; }
    const DebugSessionSettings& Settings() const { return settings_; }
    const DebugSessionPosition& Position() const { return position_; }
    bool ImageInFlash() const { return imageInFlash_; }

    // The whole start; true when the application ran to main.
    bool StartDebugSession();
    // Loads the image (unless it is in flash already), prepares the stacks and runs to main.
    bool LoadApplication();
    // Restarts the loaded application and runs it to main; false when it did not get there.
    bool RunToMain();
    // Programs the application into the board's external flash (QORCxxx cache projects).
    bool ProgramCacheFlash();

private:
    bool PrepareQorc();
    bool SelectQspiNorDevice();
    // The board's QSPI driver catalog with its folder scanned; null, with the reason shown, when
    // there is none.
    QspiCatalogIf* ScannedDriverCatalog();
    bool LoadImage();
    bool WriteImage(const ProgramImage& image);
    bool FindMain();
    bool WriteGuardWords(bool iramFirst);
    bool CheckSessionKey();
    void CheckPramBits(uint32_t before);
    void CheckRegistersAfterStart();
    bool RunsFromExternalRam() const;
    void Tell(const std::string& text, const char* caption = "");
    void Status(const char* text);
    MSComm& Link();

    CBuild& build_;
    TargetAccess& access_;
    PromptIf& prompt_;
    KyvSessionHostIf& bar_;
    DebugSessionHostIf& host_;
    DebugSessionSettings settings_;
    DebugSessionPosition position_;
    bool imageInFlash_ = false;
};

} // namespace qor
