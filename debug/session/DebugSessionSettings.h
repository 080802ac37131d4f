// What the start of a project debug session reads of the project: the target, where the image
// and the debug file lie, the QORCxxx start address, the stacks and their guard words, the AES
// key, the QORB7x0 configuration options, the traps and the board. The program fills it from
// the active configuration when the session starts.
#pragma once
#include "buildsys/QspiCatalog.h"
#include "common/TargetProfile.h"
#include "debug/info/CBuild.h"
#include "debug/link/MonitorProtocol.h"
#include "debug/session/CacheFlashProgrammerIf.h"
#include "debug/target/TrapSettings.h"

#include <array>
#include <cstdint>
#include <string>

namespace qor {

// The QORB7x0 options written into the chip's configuration words before the start.
struct B7x0ConfigOptions {
    bool first = false;
    bool second = false;
    bool third = false;
    unsigned fourth = 0; // 3 bits
    unsigned fifth = 0;  // 3 bits
};

struct DebugSessionSettings {
    TargetProfile profile;
    // The HEX image and, beside it, the map and debug file.
    DebugFileLocation files;

    // QORCxxx: where the application starts (its bank is bits 16 to 19), and the start mode
    // with its own start address (mode 2 starts there when it lies above 0x400).
    uint32_t qorcStartAddress = 0x400;
    int startMode = 0;
    uint32_t startModeAddress = 0;

    // The XDATA stack: by top and size, or by its bottom. The guard word lies 4 words above
    // the limit. An IRAM guard address of 0 places no IRAM guard.
    bool xdataStackByTopAndSize = false;
    uint32_t xdataStackTop = 0;
    uint32_t xdataStackSize = 0;
    uint32_t xdataStackBottom = 0;
    uint32_t iramStackGuard = 0;

    // The project's AES key as the fuses hold it (word i: key bytes 14 - 2i and 15 - 2i); all
    // zero: the project has no key and nothing is checked. It is a secret: never shown.
    std::array<uint16_t, monitor::SessionKeyWords> aesKey{};
    bool securedBinary = false;

    B7x0ConfigOptions b7x0;
    TrapSettings traps;

    // The board: its name, its flash device and QSPI entries; empty name without a board. The
    // QSPI SRAM configuration word of port A (0: none) and its part family.
    std::string boardName;
    std::string boardFlashDevice;
    BoardQspiSettings boardQspi;
    uint16_t qspiSramWord = 0;
    std::string qspiSramPart;
    // The flash device catalogue of the installation; null when the program has none.
    QspiCatalogIf* qspiCatalog = nullptr;
    // Programs a cache project's application into the board's external flash; null when the
    // program lends the session no programming engine.
    CacheFlashProgrammerIf* cacheFlash = nullptr;

    // Trace capture is built into the application.
    bool traceActive = false;
};

} // namespace qor
